#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include "platform/net/DefaultRoute.h"
#include "receivers/ssdp/SsdpDeviceIdentity.h"
#include "shell/casts/CastSteps.h"

class OzraIntermidate;

namespace receivers {
class OzraAudioTcpServer;
class OzraVideoTcpServer;
class OzraJoinSsdp;
}  // namespace receivers

// The main window's side of the cast receivers: the one-time start of the
// listening receivers once a signed-in account is loaded, their orderly stop
// while the program quits, the re-creation of the Android Wi-Fi servers on
// request, the reset of the process-wide cast values after every session,
// and the network identity the main window shows (LocalIP,
// currentWifiName).
//
// The Android Wi-Fi servers, the discovery beacon and the frame-rate worker
// are started here; every other source joins the three paths through named
// steps that its own shell module adds (CastSteps):
//   enableAllCasts: the account step on every call (save the account,
//     fetch the avatar), then once per process the start steps (device
//     notifications, the window's show/hide links), the frame-rate and
//     discovery threads, the audio and video servers, hub startAirPlaySig;
//   stopAllCasts (only while shutdownInProgress is set): the stop steps
//     before the receivers (device notifications off, links cut),
//     appQuitting, the audio and video servers, then the stop steps after
//     them (AirPlay, the login-suggestion timer);
//   resetCastState: the Android Wi-Fi and media values, every reset step
//     (iPhone cable, AirPlay, USB driver checks, local media, preview), the
//     resolution tier, hub changeResolutionSig.
//
// Threads: GUI thread only. The discovery beacon and the frame-rate worker
// run on threads of their own that end when appQuitting is set.
class CastReceiverControl : public QObject {
    Q_OBJECT

public:
    struct Ports {
        quint16 video = 3299;
        quint16 audio = 10186;
        quint16 ssdp = 1900;
        quint16 http = 10187;
    };

    explicit CastReceiverControl(OzraIntermidate* hub, QObject* parent = nullptr);
    ~CastReceiverControl() override;

    // Tests: other ports, and the discovery beacon off (it announces on
    // every network interface of the machine).
    void setPorts(Ports ports) { ports_ = ports; }
    void setDiscoveryEnabled(bool enabled) { discoveryEnabled_ = enabled; }
    // Starts the frame-rate worker's thread (the preview window's counter);
    // called by startFrameRateAndSsdpThreads() before the beacon starts.
    void setFrameRateThreadStarter(std::function<void()> starter) {
        frameRateStarter_ = std::move(starter);
    }
    // Steps 1-2 of enableAllCasts, run on every call: save the signed-in
    // account, ask for its avatar.
    void setAccountStep(std::function<void()> step) { accountStep_ = std::move(step); }
    // One-time start steps, run by the first enableAllCasts before the
    // frame-rate and discovery threads.
    void addStartStep(const QString& name, std::function<void()> step);
    // Where a stop step runs in stopAllCasts.
    enum class StopStage { BeforeReceivers = 1, AfterReceivers };
    void addStopStep(const QString& name, StopStage stage, std::function<void()> step);
    // A source's share of resetCastState(); runs after the Android Wi-Fi and
    // media values are reset and before the resolution tier is set.
    void addResetStep(const QString& name, std::function<void()> step);
    const CastSteps& resetSteps() const { return resetSteps_; }
    const CastSteps& startSteps() const { return startSteps_; }
    const CastSteps& stopSteps(StopStage stage) const {
        return stage == StopStage::BeforeReceivers ? stopBeforeSteps_ : stopAfterSteps_;
    }
    // The "FormatInfo/resolution" setting ("1080", "2K", ...).
    void setResolutionSetting(QString text) { resolutionSetting_ = std::move(text); }

    // The account step, then the one-time part (start steps, frame-rate and
    // discovery threads, audio server, video server, hub startAirPlaySig).
    // Returns false when the one-time part had already run.
    bool enableAllCasts();
    void startFrameRateAndSsdpThreads();
    // Quitting, only while shutdownInProgress is set (a log-out calls it
    // too, and leaves a running cast and the receivers in place): the early
    // stop steps, appQuitting (the beacon ends within a second), the audio
    // and then the video server closed and deleted, the late stop steps.
    // Returns whether it acted.
    bool stopAllCasts();
    // Type 1 re-creates both Android Wi-Fi servers; other types nothing.
    void onRestartCastDaemon(int type);
    // The process-wide values of a cast back to their idle state.
    void resetCastState();
    // Gives the memory an ended cast freed back to the system once the cast
    // is wholly gone: `leaving` (its preview window; may be null) destroyed
    // and no Android Wi-Fi connection thread left. Logs "[shell/casts] cast
    // memory returned; resident <n> KiB".
    void returnCastMemoryAfter(QObject* leaving);

    bool castsEnabled() const { return castsEnabled_; }
    const std::atomic<bool>& appQuitting() const { return appQuitting_; }
    receivers::OzraVideoTcpServer* videoServer() const { return videoServer_.get(); }
    receivers::OzraAudioTcpServer* audioServer() const { return audioServer_.get(); }
    QThread* ssdpThread() const { return ssdpThread_.data(); }

    // The address phones are told: the first private IPv4 address (10/8,
    // 172.16/12, 192.168/16) of the up interface that carries the default
    // route (lowest metric first); without one, the first private address of
    // an up, running, non-loopback, non-virtual interface of the wanted kind
    // (wired when `ethernet`, else wireless); "" when none.
    static QString LocalIP(bool ethernet);
    static QString localIpFrom(const QList<receivers::SsdpInterfaceInfo>& interfaces,
                               const std::vector<platform::DefaultRoute>& defaultRoutes,
                               bool ethernet);
    // The SSID of the connected wireless network, "" when the system cannot
    // tell or none is connected. Starts no program.
    static QString currentWifiName();

private:
    void createServers();
    void returnCastMemoryWhenGone();

    OzraIntermidate* hub_;
    Ports ports_;
    bool discoveryEnabled_ = true;
    std::function<void()> frameRateStarter_;
    std::function<void()> accountStep_;
    CastSteps startSteps_{QStringLiteral("start")};
    CastSteps stopBeforeSteps_{QStringLiteral("stop")};
    CastSteps stopAfterSteps_{QStringLiteral("stop")};
    CastSteps resetSteps_{QStringLiteral("reset")};
    QString resolutionSetting_ = QStringLiteral("1080");
    bool castsEnabled_ = false;
    // Read by the beacon's thread once a second; written here.
    std::atomic<bool> appQuitting_{false};
    std::unique_ptr<receivers::OzraAudioTcpServer> audioServer_;
    std::unique_ptr<receivers::OzraVideoTcpServer> videoServer_;
    QPointer<QThread> ssdpThread_;
    bool castMemoryPending_ = false;
    QPointer<QObject> leavingCast_;
};
