#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include "receivers/ssdp/SsdpDeviceIdentity.h"

class OzraIntermidate;

namespace receivers {
class OzraAudioTcpServer;
class OzraVideoTcpServer;
class OzraJoinSsdp;
}  // namespace receivers

// The main window's side of the Android Wi-Fi receivers: the one-time start
// of the frame-rate and discovery threads and of the two Android Wi-Fi
// servers, their orderly stop when the program quits, their re-creation on
// request, the reset of the process-wide cast values after every session,
// and the network identity the main window shows (LocalIP,
// currentWifiName).
//
// The main window owns one instance, hands it the hub and its settings
// values, and calls enableAllCasts() once the signed-in account is loaded,
// stopAllCasts() from its shutdown, resetCastState() from showMainWindow()
// and before command-line files are played. The parts of the reset that
// belong to other receivers (AirPlay decoder re-arm, USB driver checks,
// preview values) run through the reset hook.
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
    // The other receivers' share of resetCastState().
    void setResetHook(std::function<void()> hook) { resetHook_ = std::move(hook); }
    // The "FormatInfo/resolution" setting ("1080", "2K", ...).
    void setResolutionSetting(QString text) { resolutionSetting_ = std::move(text); }

    // The one-time part: frame-rate and discovery threads, audio server,
    // video server, then hub startAirPlaySig. Returns false (and does
    // nothing) on every later call.
    bool enableAllCasts();
    void startFrameRateAndSsdpThreads();
    // Quitting: appQuitting set (the beacon ends within a second), the audio
    // server and then the video server closed and deleted.
    void stopAllCasts();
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

    // The first "192.168." address of an up, running, non-loopback, non-
    // virtual interface of the wanted kind (wired when `ethernet`, else
    // wireless); "" when none.
    static QString LocalIP(bool ethernet);
    static QString localIpFrom(const QList<receivers::SsdpInterfaceInfo>& interfaces,
                               bool ethernet);
    // The SSID of the connected wireless network, "" when the system cannot
    // tell or none is connected.
    static QString currentWifiName();

private:
    void createServers();
    void returnCastMemoryWhenGone();

    OzraIntermidate* hub_;
    Ports ports_;
    bool discoveryEnabled_ = true;
    std::function<void()> frameRateStarter_;
    std::function<void()> resetHook_;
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
