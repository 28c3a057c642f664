#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include "platform/process/ProcessImages.h"
#include "platform/usb/UsbTypes.h"
#include "shell/hub/TestDialogMsgCode.h"

class AndroidCableControl;
class AppleCableControl;
class OzraIntermidate;
class ProgramTerminator;

namespace platform::usb {
class UsbContext;
}

namespace receivers {
class DriverInstallWorker;
}

// The main window's USB logic: phones on the cable are found when casting is
// enabled (the scan) and when they are plugged in (hot-plug arrivals), their
// drivers checked, programs that hold them ended or reported, a cable
// receive thread started or a driver installed, the installation and the
// first picture watched by timers with their time-outs, and unplugging
// handled (the end of a cable cast, or a disconnect notice when idle).
//
// Devices: the USB layer's devices (platform/usb); arrivals and removals
// come from its hot-plug notices, which arrive on the layer's event thread
// and are handed to the GUI thread queued. A phone is a device of one of the
// 20 listed vendors; 05AC:12A8 is the iPhone, the others Android phones. A
// driver counts as installed when the device can be opened (see
// platform/usbdriver); the kind only chooses the installation.
//
// The system's usbmuxd (started for every Apple device) claims the iPhone's
// usbmux interface, and with it the phone: the configuration switch and the
// claim of a session then answer Busy. It counts as a program that holds the
// iPhone: when it runs, or a claim of the phone's usbmux or screen-capture
// interface answers Busy, the iPhone is reported (notice 30, which says how
// to stop it) and left alone; the watching never stops it itself. While the
// phone stays plugged in, the hold is looked at every second, and once the
// daemon has let go the iPhone is handled again: the cast starts without a
// replug.
//
// Device access: when an installation finds that this user cannot open the
// phone's node and the node stays closed for a few more driver checks (the
// time a udev rule takes to apply), notice 31 names the node, the file
// holding the rule, where such rules go and the rule itself, instead of the
// time-out; the watching changes nothing in the system's configuration.
//
// Waits: ending programs that hold the phone and the pause before an iPhone
// session after an installation run from timers and process notices; the
// GUI thread never blocks on them.
//
// Threads: GUI thread only.
class UsbDeviceWatch : public QObject {
    Q_OBJECT

public:
    // The timers' periods and limits; the defaults are the program's.
    struct Timing {
        int driverChecks = 100;      // driver-status ticks before code 29
        int castTimeoutTicks = 100;  // cast time-out ticks (200 ms) before code 29
        std::chrono::milliseconds disconnectDelay{1000};
        std::chrono::milliseconds appleStartDelay{3000};  // after an iPhone installation
        std::chrono::milliseconds programEndLimit{30000};
        std::chrono::milliseconds daemonHoldCheck{1000};  // usbmuxd let go?
        // Failed driver checks after an installation found the node closed
        // before notice 31 (2 s at 250 ms: udev has applied its rules).
        int accessGraceChecks = 8;
    };

    // How an arrival or a scan entry was handled (for the log and tests).
    enum class Handling {
        Ignored,
        AppleSession,
        AppleInstall,
        AndroidSession,
        AndroidInstall,
        Conflict,
    };

    UsbDeviceWatch(OzraIntermidate* hub, AppleCableControl& apple, AndroidCableControl& android,
                   QObject* parent = nullptr);
    ~UsbDeviceWatch() override;

    void setTiming(Timing timing) { timing_ = timing; }
    // The main window's connection progress bar, which keeps its own count:
    // shown, advanced one step per tick of the progress timer, and set back
    // to 0 and hidden. Unset parts do nothing.
    struct ProgressDisplay {
        std::function<void()> show;
        std::function<void()> step;
        std::function<void()> reset;
    };
    void setProgressDisplay(ProgressDisplay display) { progress_ = std::move(display); }
    // The first-cast hint of the main window (waittingLabel and its 500 ms
    // animation): shown when an iPhone driver installation starts, hidden
    // when the connection fails. Unset parts do nothing.
    struct WaitHint {
        std::function<void()> show;
        std::function<void()> hide;
    };
    void setWaitHint(WaitHint hint) { waitHint_ = std::move(hint); }
    // The USB bus to watch (default: the layer's createUsbContext()).
    void setContextFactory(std::function<std::unique_ptr<platform::usb::UsbContext>()> factory);
    // Whether a process runs an executable of this file name (default:
    // platform::isProcessRunning over /proc); tests give their own list.
    using ProcessProbe = std::function<platform::ProcessPresence(const std::string& fileName)>;
    void setProcessProbe(ProcessProbe probe) { processProbe_ = std::move(probe); }

    // The daemon that holds iPhones on this platform.
    static constexpr char kUsbmuxdProgram[] = "usbmuxd";

    // Hot-plug notices on (once; "RegisterDeviceNotification failed ..." is
    // logged when the bus cannot report them, and the scans still work).
    void startNotifications();
    // Quitting: notices off.
    void stopNotifications();

    // The scan of present devices (after every account load).
    void enumAllUsbDevices();

    // The cable part of the cast-state reset: the driver check forgotten, the
    // accessory's driver wait armed again.
    void resetCastState();
    // A cast started: the progress and driver-status timers stop.
    void onCastStarted();

    // The phone list, "05AC" first.
    static const QStringList& phoneUsbVendorIds();
    static QString vendorText(std::uint16_t vendorId);
    // The device's node can be opened (the driver of `kind` is in place); for
    // the first present device of `vendorText`.
    bool isUsbDriverInstalled(const QString& vendorText, int kind);
    // False for a device that is no cast source: every interface of its
    // configuration is of a class a phone never is (HID, printer, audio,
    // video, networking, wireless controller). True when it cannot tell.
    bool isCastCandidateDevice(const platform::usb::UsbDeviceInfo& device);

    QTimer* driverStatusTimer() { return &driverStatusTimer_; }
    QTimer* updateProgressTimer() { return &updateProgressTimer_; }
    QTimer* castTimeoutTimer() { return &castTimeoutTimer_; }
    bool appleConflictFound() const { return appleConflictFound_; }
    // usbmuxd was found holding the iPhone and is watched for letting go.
    bool waitingForDaemon() const { return daemonHoldTimer_.isActive(); }
    // Whether usbmuxd holds the iPhone now (see above); false when none is
    // plugged in.
    bool iphoneHeldByDaemon() { return daemonHoldsIphone(); }
    bool castTimedOut() const { return castTimedOut_; }
    const QString& driverCheckVendorText() const { return driverCheckVendorText_; }
    int driverCheckKind() const { return driverCheckKind_; }
    // Scan entries and arrivals still being handled (programs being ended).
    bool busy() const;

public slots:
    void onCheckDriverStatus();
    void onCheckCastTimeOut();
    void onStopCheckDriverStatus();
    void onStopCheckCastTimeout();
    void onCheckUsbDisconnect(const QString& vendorText);
    void onConnectTargetDevFail(testDialogMsgCode code);
    void onStartCheckingLibusbK();
    void onChangeAdbStatus();
    void onUdtProgressbar();

signals:
    // A scan entry or an arrival was handled (an arrival that is no phone, or
    // comes while arrivals are ignored, as Ignored).
    void deviceHandled(std::uint16_t vendorId, std::uint16_t productId, Handling handling);
    // A notice whose text takes values (31: node, package file, where the
    // rule goes, the rule); the window queues it as the hub's notices.
    void popupNoticeWithValues(testDialogMsgCode code, const QStringList& values);

private:
    struct Job {
        platform::usb::UsbDeviceInfo device;
        bool arrival = false;
    };

    platform::usb::UsbContext* context();
    void onHotplug(const platform::usb::UsbHotplugNotice& notice);
    bool arrivalsIgnored() const;
    void onArrival(const platform::usb::UsbDeviceInfo& device);
    void onRemoval(const platform::usb::UsbDeviceInfo& device);
    void runJobs();
    void handleJob(const Job& job);
    void handleApple(const Job& job);
    void handleAndroid(const Job& job);
    void finishJob(const Job& job, Handling handling, bool endScan);
    // checkConflictingPrograms and killStaleInstaller: the answer comes to
    // `done` once the programs that hold the phone were ended.
    void checkConflictingPrograms(std::function<void(bool)> done);
    // usbmuxd runs, or a claim of the iPhone's usbmux or screen-capture
    // interface answers Busy.
    bool daemonHoldsIphone();
    bool iphoneClaimBusy();
    void reportDaemonHold();
    void onDaemonHoldCheck();
    void onAppleSessionRefusedBusy();
    void onDriverInstallFinished(int kind, int outcome, const QString& packagePath,
                                 const QString& deviceNode);
    void reportDeviceAccess();
    void killStaleInstaller(std::function<void(bool)> done);
    void startAppleSession();
    void startDriverInstall(bool apple);
    void showProgressBar();

    OzraIntermidate* hub_;
    AppleCableControl& apple_;
    AndroidCableControl& android_;
    Timing timing_;
    ProgressDisplay progress_;
    WaitHint waitHint_;
    ProcessProbe processProbe_;
    std::function<std::unique_ptr<platform::usb::UsbContext>()> contextFactory_;
    std::unique_ptr<platform::usb::UsbContext> context_;
    int hotplugToken_ = 0;
    bool notificationsStarted_ = false;
    ProgramTerminator* terminator_ = nullptr;  // child

    QTimer driverStatusTimer_;
    QTimer updateProgressTimer_;
    QTimer castTimeoutTimer_;
    int driverStatusTicks_ = 0;
    int castTimeoutTicks_ = 0;
    QString driverCheckVendorText_;
    int driverCheckKind_ = -1;
    bool appleConflictFound_ = false;
    QTimer daemonHoldTimer_;
    bool daemonHoldReported_ = false;  // notice 30 given for this plug-in
    std::chrono::milliseconds daemonHoldInterval_{1000};
    // The last installation found the node closed: the device and its
    // package, and the failed checks since.
    struct AccessProblem {
        bool found = false;
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
        QString packagePath;
        QString deviceNode;
        int checksSince = 0;
    };
    AccessProblem accessProblem_;
    bool castTimedOut_ = false;
    bool adbStatusChanged_ = false;
    QPointer<receivers::DriverInstallWorker> appleDriverWorker_;
    QPointer<QThread> appleDriverThread_;
    QPointer<receivers::DriverInstallWorker> androidDriverWorker_;
    QPointer<QThread> androidDriverThread_;

    // Scan entries and arrivals are handled one at a time, in order.
    std::deque<Job> jobs_;
    bool jobRunning_ = false;
};
