/*
 * Turns a bus scan and USB arrivals into cable cast sessions, one device at a time, and removals
 * into a stop or a disconnect notice. A queued job goes from runJobs() through handleJob() to the
 * Apple or Android path, which first deals with programs in the way, then starts a session if the
 * device can be opened, or else a driver install on its own thread. finishJob() releases the queue
 * for the next job. After an install, a timer polls for access and starts the session. Atomics
 * shared with the receivers and flags kept here decide which arrivals count.
 */
#include "shell/usbwatch/UsbDeviceWatch.h"

#include <algorithm>
#include <optional>

#include <QDebug>
#include <QMetaObject>
#include <QStringList>

#include "media/session/SessionFlags.h"
#include "platform/process/ProcessImages.h"
#include "platform/usb/UsbContext.h"
#include "platform/usbdriver/UsbDriverPackage.h"
#include "receivers/castsource/CableConnection.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/usbdriver/DriverInstallWorker.h"
#include "shell/cables/AndroidCableControl.h"
#include "shell/cables/AppleCableControl.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/usbwatch/ProgramTerminator.h"

namespace {

using platform::usb::UsbDeviceInfo;
using receivers::UsbDriverKind;

constexpr std::uint16_t kAppleVendorId = 0x05AC;
constexpr std::uint16_t kAppleScreenCaptureProduct = 0x12A8;
constexpr std::uint16_t kAccessoryVendorId = 0x18D1;
// Ceiling for the wait between looks at a held iPhone, which doubles with each repeated refusal.
// From 5000 ms, for example, it would go to 10000, 20000 and then 30000 instead of 40000.
constexpr std::chrono::milliseconds kDaemonHoldCheckLimit{30000};

// The classes of interfaces a phone never has alone: audio, communications
// and CDC data (network adapters), HID (keyboards, mice), printer, video,
// wireless controller (Bluetooth).
bool nonSourceClass(std::uint8_t interfaceClass) {
    switch (interfaceClass) {
        case 0x01:
        case 0x02:
        case 0x03:
        case 0x07:
        case 0x0A:
        case 0x0E:
        case 0xE0:
            return true;
        default:
            return false;
    }
}

// Text for the log. Vendor 0x05AC, product 0x12A8, bus 1 and address 7 give
// USB\VID_05AC&PID_12A8\001-007; the bus and address tell two phones of the same model apart.
QString deviceText(const UsbDeviceInfo& device) {
    return QString::asprintf("USB\\VID_%04X&PID_%04X\\%03u-%03u", device.vendorId, device.productId,
                             device.busNumber, device.deviceAddress);
}

}  // namespace

// The timers only get their intervals and connections here; each stays stopped until a step of the
// work starts it. The USB bus is not opened either, so a factory set after construction still
// takes effect.
UsbDeviceWatch::UsbDeviceWatch(OzraIntermidate* hub, AppleCableControl& apple,
                               AndroidCableControl& android, QObject* parent)
    : QObject(parent),
      hub_(hub),
      apple_(apple),
      android_(android),
      processProbe_([](const std::string& name) { return platform::isProcessRunning(name); }),
      contextFactory_([] { return platform::usb::createUsbContext(); }),
      terminator_(new ProgramTerminator(this)) {
    driverStatusTimer_.setInterval(250);
    updateProgressTimer_.setInterval(200);
    castTimeoutTimer_.setInterval(200);
    connect(&driverStatusTimer_, &QTimer::timeout, this, &UsbDeviceWatch::onCheckDriverStatus);
    connect(&updateProgressTimer_, &QTimer::timeout, this, &UsbDeviceWatch::onUdtProgressbar);
    connect(&castTimeoutTimer_, &QTimer::timeout, this, &UsbDeviceWatch::onCheckCastTimeOut);
    connect(&daemonHoldTimer_, &QTimer::timeout, this, &UsbDeviceWatch::onDaemonHoldCheck);
    connect(&apple_, &AppleCableControl::sessionRefusedBusy, this,
            &UsbDeviceWatch::onAppleSessionRefusedBusy);
}

// Notices are cut off first, then running install threads are waited for, because the handler that
// runs on them captures this object.
UsbDeviceWatch::~UsbDeviceWatch() {
    stopNotifications();
    for (QThread* thread : {appleDriverThread_.data(), androidDriverThread_.data()}) {
        if (thread != nullptr && thread->isRunning()) {
            thread->wait();
        }
    }
}

// Has an effect only until context() has opened the bus once, since the opened context is kept.
void UsbDeviceWatch::setContextFactory(
    std::function<std::unique_ptr<platform::usb::UsbContext>()> factory) {
    contextFactory_ = std::move(factory);
}

// Opens the bus on first use and keeps it. A failure is not remembered, so the next call tries
// again and warns again. The result may be null, which callers treat as a bus without devices.
platform::usb::UsbContext* UsbDeviceWatch::context() {
    if (!context_ && contextFactory_) {
        context_ = contextFactory_();
        if (!context_) {
            qWarning().noquote() << "[shell/usb] the USB bus cannot be opened";
        }
    }
    return context_.get();
}

// Four-digit hex texts in the form vendorText() produces. Arrivals and scanned devices of other
// vendors are turned away by this list.
const QStringList& UsbDeviceWatch::phoneUsbVendorIds() {
    static const QStringList ids = {
        QStringLiteral("05AC"), QStringLiteral("12D1"), QStringLiteral("18D1"),
        QStringLiteral("2717"), QStringLiteral("2D95"), QStringLiteral("04E8"),
        QStringLiteral("19D2"), QStringLiteral("17EF"), QStringLiteral("2A45"),
        QStringLiteral("22D9"), QStringLiteral("043E"), QStringLiteral("054C"),
        QStringLiteral("2A70"), QStringLiteral("0C44"), QStringLiteral("22B8"),
        QStringLiteral("0E8D"), QStringLiteral("2B5B"), QStringLiteral("05C6"),
        QStringLiteral("1004"), QStringLiteral("339B")};
    return ids;
}

QString UsbDeviceWatch::vendorText(std::uint16_t vendorId) {
    return QString::asprintf("%04X", vendorId);
}

void UsbDeviceWatch::startNotifications() {
    if (notificationsStarted_) {
        return;
    }
    // Set before the outcome is known, so a failed subscription is warned about once and not tried
    // again by a later call.
    notificationsStarted_ = true;
    platform::usb::UsbContext* bus = context();
    if (bus != nullptr) {
        // The notice comes on the layer's event thread; it is handled here.
        hotplugToken_ = bus->subscribeHotplug([this](const platform::usb::UsbHotplugNotice& n) {
            // The notice is captured by value because the reference is only good during the
            // callback. With this object as the context, Qt drops the queued call if the object is
            // destroyed first.
            QMetaObject::invokeMethod(
                this, [this, n] { onHotplug(n); }, Qt::QueuedConnection);
        });
    }
    if (hotplugToken_ == 0) {
        qWarning().noquote() << QString::asprintf(
            "RegisterDeviceNotification failed (Error %lu)",
            static_cast<unsigned long>(platform::usb::UsbError::NotSupported));
    }
}

// May be called repeatedly, since the token is zeroed. It uses context_ directly so that stopping
// does not open a bus that was never opened.
void UsbDeviceWatch::stopNotifications() {
    if (hotplugToken_ != 0 && context_) {
        context_->unsubscribeHotplug(hotplugToken_);
    }
    hotplugToken_ = 0;
}

void UsbDeviceWatch::onHotplug(const platform::usb::UsbHotplugNotice& notice) {
    if (notice.event == platform::usb::UsbHotplugEvent::Arrived) {
        onArrival(notice.device);
    } else {
        onRemoval(notice.device);
    }
}

// The scan and arrivals ---------------------------------------------------------

void UsbDeviceWatch::enumAllUsbDevices() {
    platform::usb::UsbContext* bus = context();
    if (bus != nullptr) {
        for (const UsbDeviceInfo& device : bus->listDevices()) {
            if (!phoneUsbVendorIds().contains(vendorText(device.vendorId), Qt::CaseInsensitive) ||
                media::castActive.load() || !accountSignedIn().load()) {
                continue;
            }
            // The false marks a scan job: handleJob() does not hold it to the arrival rules, and
            // finishJob() may drop it together with the rest of the scan.
            jobs_.push_back({device, false});
        }
    }
    qInfo().noquote() << "获取系统驱动集合...";
    runJobs();
}

// Asked when a device arrives and again when its job's turn comes. appleConflictFound_ holds back
// arrivals of every vendor until the disconnect check or the daemon check clears it.
bool UsbDeviceWatch::arrivalsIgnored() const {
    return !accountSignedIn().load() || media::castActive.load() ||
           receivers::usbDriverInstallPending.load() || receivers::cableSessionPending.load() ||
           appleConflictFound_;
}

void UsbDeviceWatch::onArrival(const UsbDeviceInfo& device) {
    // The vendor before the classes: other devices are never opened.
    if (arrivalsIgnored() ||
        !phoneUsbVendorIds().contains(vendorText(device.vendorId), Qt::CaseInsensitive) ||
        !isCastCandidateDevice(device)) {
        // A refused arrival is reported as well, although it never becomes a job.
        emit deviceHandled(device.vendorId, device.productId, Handling::Ignored);
        return;
    }
    jobs_.push_back({device, true});
    runJobs();
}

// During a cable cast, losing the phone stops the cast. Without a cast, the removal only schedules
// a look at the bus, because a phone that changes its USB mode also leaves the bus for a moment. A
// cast from another source is not touched by removals.
void UsbDeviceWatch::onRemoval(const UsbDeviceInfo& device) {
    const QString vendor = vendorText(device.vendorId);
    if (media::castActive.load()) {
        const receivers::CastSourceKind source = receivers::currentCastSource.load();
        if (source != receivers::CastSourceKind::AndroidCable &&
            source != receivers::CastSourceKind::AppleCable) {
            return;
        }
        // In accessory mode a phone reports the accessory vendor instead of its maker's. One
        // handled as 22D9 can be unplugged as 18D1:2D00, which the comparison with
        // activeUsbVendorId alone would miss.
        const bool accessory = device.vendorId == kAccessoryVendorId &&
                               (device.productId == 0x2D04 || device.productId == 0x2D00);
        if (accessory || device.vendorId == receivers::activeUsbVendorId.load()) {
            qInfo().noquote() << "[shell/usb] the cast's phone was unplugged:"
                              << deviceText(device);
            // Stored before the signal, so a slot that runs directly already finds the request
            // set.
            receivers::castStopRequested.store(true);
            if (hub_ != nullptr) {
                emit hub_->stopCastSig();
            }
        }
        return;
    }
    if (!accountSignedIn().load() || !phoneUsbVendorIds().contains(vendor, Qt::CaseInsensitive)) {
        return;
    }
    // The user's own closing of a cast excuses one removal from the check. The flag is cleared
    // below, so the next removal is checked again.
    if (!castClosedByUser()) {
        QTimer::singleShot(timing_.disconnectDelay, this,
                           [this, vendor] { onCheckUsbDisconnect(vendor); });
    }
    castClosedByUser() = false;
}

bool UsbDeviceWatch::busy() const {
    return jobRunning_ || !jobs_.empty();
}

// Keeps a single job in progress. jobRunning_ stays true across the asynchronous program checks
// until finishJob() clears it, so calls made in between only leave their job in the queue.
void UsbDeviceWatch::runJobs() {
    if (jobRunning_ || jobs_.empty()) {
        return;
    }
    const Job job = jobs_.front();
    jobs_.pop_front();
    jobRunning_ = true;
    handleJob(job);
}

// Every handled job must end here, or the queue stands still. With scan jobs B and C and arrival D
// waiting, a job that ends with endScan drops B and C and lets D run.
void UsbDeviceWatch::finishJob(const Job& job, Handling handling, bool endScan) {
    if (endScan) {
        // The rest of this scan is given up; arrivals queued after it stay.
        while (!jobs_.empty() && !jobs_.front().arrival) {
            jobs_.pop_front();
        }
    }
    // Cleared before the signal, so a slot that asks busy() sees only the jobs still waiting.
    jobRunning_ = false;
    emit deviceHandled(job.device.vendorId, job.device.productId, handling);
    runJobs();
}

void UsbDeviceWatch::handleJob(const Job& job) {
    // An arrival queued behind another one is judged when its turn comes.
    if (media::castActive.load() || (job.arrival && arrivalsIgnored())) {
        finishJob(job, Handling::Ignored, false);
        return;
    }
    // From here on these ids name the phone being worked on: startDriverInstall() reads them for
    // an Android phone, and onRemoval() compares the vendor to recognise the cast's phone.
    receivers::activeUsbVendorId.store(job.device.vendorId);
    receivers::activeUsbProductId.store(job.device.productId);
    // A new arrival is a new attempt, so the marks that keep onCheckUsbDisconnect() quiet are
    // taken back. A scan job leaves them as they are.
    if (job.arrival) {
        castTimedOut_ = false;
        adbStatusChanged_ = false;
    }
    if (job.device.vendorId == kAppleVendorId) {
        if (job.device.productId != kAppleScreenCaptureProduct) {
            finishJob(job, Handling::Ignored, false);
            return;
        }
        handleApple(job);
        return;
    }
    handleAndroid(job);
}

// The program check answers later, so the job is captured by value. A phone that can be opened
// gets its session at once; otherwise the install starts and the driver poll begins the session
// afterwards.
void UsbDeviceWatch::handleApple(const Job& job) {
    if (job.arrival) {
        qInfo().noquote() << "**********" + deviceText(job.device);
    }
    checkConflictingPrograms([this, job](bool clear) {
        if (job.arrival) {
            // Only an arrival records the outcome here, so a conflict found for a scanned phone
            // does not by this line block later arrivals. A daemon hold sets the flag for both
            // kinds of job in reportDaemonHold().
            appleConflictFound_ = !clear;
        }
        if (!clear) {
            finishJob(job, Handling::Conflict, !job.arrival);
            return;
        }
        Handling handling = Handling::AppleSession;
        if (isUsbDriverInstalled(QStringLiteral("05AC"),
                                 static_cast<int>(UsbDriverKind::LibusbWin32))) {
            castTimeoutTimer_.start();
            startAppleSession();
            updateProgressTimer_.setInterval(60);
        } else {
            // The job ends while the install is still running. usbDriverInstallPending, set in
            // this call, keeps further arrivals out in the meantime.
            startDriverInstall(true);
            handling = Handling::AppleInstall;
        }
        showProgressBar();
        updateProgressTimer_.start();
        finishJob(job, handling, false);
    });
}

// Only a leftover installer has to go first here; the checks for programs holding an iPhone do not
// apply. If the installer outlives the time limit, the job ends as a conflict and a scan is given
// up with it.
void UsbDeviceWatch::handleAndroid(const Job& job) {
    killStaleInstaller([this, job](bool clear) {
        if (!clear) {
            finishJob(job, Handling::Conflict, !job.arrival);
            return;
        }
        if (isUsbDriverInstalled(vendorText(job.device.vendorId),
                                 static_cast<int>(UsbDriverKind::WinUsb))) {
            android_.startAndroidUsbThread();
            finishJob(job, Handling::AndroidSession, false);
            return;
        }
        startDriverInstall(false);
        finishJob(job, Handling::AndroidInstall, false);
    });
}

void UsbDeviceWatch::startAppleSession() {
    apple_.startAppleUsbDataTransferThread();
}

// The progress and wait hint hooks are optional, so each is tested before it is called.
void UsbDeviceWatch::showProgressBar() {
    if (progress_.show) {
        progress_.show();
    }
}

// Programs that hold the phone --------------------------------------------------

void UsbDeviceWatch::checkConflictingPrograms(std::function<void(bool)> done) {
    // A process list that cannot be read does not count as a running program.
    const auto runs = [this](const char* name) {
        const platform::ProcessPresence presence = processProbe_(name);
        if (presence == platform::ProcessPresence::Unknown) {
            qWarning().noquote() << "[shell/usb] whether" << QString::fromUtf8(name)
                                 << "runs cannot be told; taken as not running";
        }
        return presence == platform::ProcessPresence::Running;
    };
    struct Conflict {
        std::vector<const char*> programs;  // all of them run
        testDialogMsgCode code;
    };
    const Conflict conflicts[] = {
        {{"finderlive.exe"}, kMsgCloseChannelsFirst},
        {{"直播伴侣.exe", "zadig.exe"}, kMsgRemoveIosCastDouyin},
        {{"kwailive.exe", "usbscreendriver.exe"}, kMsgRemoveIosCastKuaishou},
        {{"i4Tools.exe"}, kMsgQuitAisiFirst},
    };
    for (const Conflict& conflict : conflicts) {
        // All programs of an entry must run together. zadig.exe alone is no conflict, but with
        // 直播伴侣.exe it is. The first matching entry gives the only notice, and after a missing
        // program the rest of its entry is not probed.
        bool all = true;
        for (const char* program : conflict.programs) {
            all = all && runs(program);
        }
        if (all) {
            qInfo().noquote() << "[shell/usb] a program holds the iPhone: notice"
                              << static_cast<int>(conflict.code);
            if (hub_ != nullptr) {
                emit hub_->popupNotificationSig(conflict.code);
            }
            done(false);
            return;
        }
    }
    // Asked before anything is ended, so a held iPhone leaves the programs below running. The
    // daemon itself is not ended; the user is told and the hold is watched.
    if (daemonHoldsIphone()) {
        reportDaemonHold();
        done(false);
        return;
    }
    terminator_->setTimeLimit(timing_.programEndLimit);
    // The answer goes straight to the caller from the event loop: true once none of these programs
    // is left, false if the processes of one name outlive the limit.
    const bool started = terminator_->end(
        {QStringLiteral("AppleMobileDeviceService.exe"), QStringLiteral("installer_x64.exe"),
         QStringLiteral("苹果投屏驱动.exe"), QStringLiteral("zovivizevurorive64.exe")},
        std::move(done));
    if (!started) {
        qWarning().noquote() << "[shell/usb] programs are being ended already";
    }
}

bool UsbDeviceWatch::daemonHoldsIphone() {
    if (processProbe_(kUsbmuxdProgram) == platform::ProcessPresence::Running) {
        return true;
    }
    // Another user's daemon, or one under another name: its claim tells.
    return iphoneClaimBusy();
}

// Finds a holder by briefly claiming the interfaces a session would need. Only a Busy answer
// counts as held; a missing bus, a device that does not open or another error does not.
bool UsbDeviceWatch::iphoneClaimBusy() {
    platform::usb::UsbContext* bus = context();
    if (bus == nullptr) {
        return false;
    }
    for (const UsbDeviceInfo& device : bus->listDevices()) {
        if (device.vendorId != kAppleVendorId || device.productId != kAppleScreenCaptureProduct) {
            continue;
        }
        std::unique_ptr<platform::usb::UsbDeviceHandle> handle = bus->open(device);
        if (!handle) {
            continue;  // no access: the driver check says so
        }
        // A device that reports no configurations still has index 0 tried.
        for (int index = 0; index < std::max<int>(device.configurationCount, 1); ++index) {
            const auto config = handle->configDescriptor(index);
            if (!config) {
                continue;
            }
            for (const platform::usb::UsbInterfaceInfo& iface : config->interfaces) {
                if (iface.altSettings.empty()) {
                    continue;
                }
                const platform::usb::UsbAltSetting& alt = iface.altSettings.front();
                // usbmux (0xFE) and screen capture (0x2A); other interfaces
                // may be bound by the system's own drivers.
                if (alt.interfaceClass != 0xFF ||
                    (alt.interfaceSubClass != 0xFE && alt.interfaceSubClass != 0x2A)) {
                    continue;
                }
                const platform::usb::UsbError error = handle->claimInterface(alt.interfaceNumber);
                if (error == platform::usb::UsbError::Busy) {
                    return true;
                }
                if (error == platform::usb::UsbError::Ok) {
                    // Released at once, since a claim kept by this probe would itself hold the
                    // interface.
                    handle->releaseInterface(alt.interfaceNumber);
                }
            }
        }
    }
    return false;
}

// Marks the conflict, which keeps arrivals out, and starts the timer that looks for the daemon
// letting go. The user is told once per hold; daemonHoldReported_ is reset by unplugging or by a
// cast that starts, and the next hold then brings the notice again at the short interval.
void UsbDeviceWatch::reportDaemonHold() {
    appleConflictFound_ = true;
    if (!daemonHoldReported_) {
        qInfo().noquote() << "[shell/usb] usbmuxd holds the iPhone: notice"
                          << static_cast<int>(kMsgUsbmuxdHoldsIphone);
        daemonHoldReported_ = true;
        daemonHoldInterval_ = timing_.daemonHoldCheck;
        if (hub_ != nullptr) {
            emit hub_->popupNotificationSig(kMsgUsbmuxdHoldsIphone);
        }
    } else {
        // It let go by every sign and still refused the phone: look less
        // often (once told is enough for the user).
        daemonHoldInterval_ = std::min(daemonHoldInterval_ * 2, kDaemonHoldCheckLimit);
        qInfo().noquote() << "[shell/usb] the iPhone is still held; next look in"
                          << daemonHoldInterval_.count() << "ms";
    }
    daemonHoldTimer_.start(daemonHoldInterval_);
}

// Ends the watch when a cast runs, the program shuts down, the iPhone is gone or the daemon has
// let go. While the hold lasts, it returns and changes nothing.
void UsbDeviceWatch::onDaemonHoldCheck() {
    if (shutdownInProgress() || media::castActive.load()) {
        daemonHoldTimer_.stop();
        return;
    }
    std::optional<UsbDeviceInfo> iphone;
    if (platform::usb::UsbContext* bus = context()) {
        for (const UsbDeviceInfo& device : bus->listDevices()) {
            if (device.vendorId == kAppleVendorId &&
                device.productId == kAppleScreenCaptureProduct) {
                iphone = device;
                break;
            }
        }
    }
    if (!iphone) {
        // Unplugged: the disconnect check takes it from here.
        daemonHoldTimer_.stop();
        daemonHoldReported_ = false;
        return;
    }
    if (daemonHoldsIphone()) {
        return;
    }
    daemonHoldTimer_.stop();
    qInfo().noquote() << "[shell/usb] usbmuxd let go of the iPhone:" << deviceText(*iphone);
    // Cleared before the job is queued, because handleJob() would otherwise ignore it. The phone
    // never left the bus, so no notice will come and the job is made up here as an arrival.
    // daemonHoldReported_ stays set: if the phone is refused again, the wait grows and no second
    // notice appears.
    appleConflictFound_ = false;
    jobs_.push_back({*iphone, true});
    runJobs();
}

// The program check had passed, yet the session found the phone taken. What was started for the
// session is undone, and the phone goes back under the daemon watch, which retries it later.
void UsbDeviceWatch::onAppleSessionRefusedBusy() {
    if (shutdownInProgress()) {
        return;
    }
    // The session that waited for its picture is gone.
    castTimeoutTimer_.stop();
    castTimeoutTicks_ = 0;
    updateProgressTimer_.stop();
    if (progress_.reset) {
        progress_.reset();
    }
    reportDaemonHold();
}

// Passes on whether the installer is gone. On false the user has already been told, so callers
// need no notice of their own.
void UsbDeviceWatch::killStaleInstaller(std::function<void(bool)> done) {
    terminator_->setTimeLimit(timing_.programEndLimit);
    terminator_->end({QStringLiteral("installer_x64.exe")}, [this, done](bool ended) {
        if (!ended && hub_ != nullptr) {
            emit hub_->popupNotificationSig(kMsgInstallerConflict);
        }
        done(ended);
    });
}

// Drivers -----------------------------------------------------------------------

bool UsbDeviceWatch::isUsbDriverInstalled(const QString& vendor, int kind) {
    Q_UNUSED(kind);  // any kind: the device node's access decides
    platform::usb::UsbContext* bus = context();
    if (bus == nullptr) {
        return false;
    }
    for (const UsbDeviceInfo& device : bus->listDevices()) {
        // The first listed device of the vendor decides; a second phone of the same maker is not
        // looked at.
        if (vendorText(device.vendorId).compare(vendor, Qt::CaseInsensitive) == 0) {
            return platform::usbdriver::checkAccess(*bus, device) ==
                   platform::usbdriver::DriverError::None;
        }
    }
    // A phone that is absent counts as not ready. During a poll this covers the time in which it
    // leaves the bus and comes back.
    return false;
}

// Rejects a device only when every interface of its first configuration is of a class a phone
// never has alone. A headset with 0x01 and 0x03 is refused; a phone with 0x01 and 0xFF is kept.
// Whatever cannot be read counts in the device's favour.
bool UsbDeviceWatch::isCastCandidateDevice(const UsbDeviceInfo& device) {
    platform::usb::UsbContext* bus = context();
    if (bus == nullptr) {
        return false;
    }
    std::unique_ptr<platform::usb::UsbDeviceHandle> handle = bus->open(device);
    // Without access the classes cannot be read, and such a phone is just the one that needs the
    // install path.
    if (!handle) {
        return true;
    }
    const auto config = handle->configDescriptor(0);
    if (!config || config->interfaces.empty()) {
        return true;
    }
    for (const platform::usb::UsbInterfaceInfo& iface : config->interfaces) {
        if (iface.altSettings.empty() ||
            !nonSourceClass(iface.altSettings.front().interfaceClass)) {
            return true;
        }
    }
    return false;
}

// Runs the install on a thread of its own and polls for its effect at the same time. The ids are
// fixed for Apple and come from the current job for Android, so this must run before the next job
// overwrites them.
void UsbDeviceWatch::startDriverInstall(bool apple) {
    receivers::usbDriverInstallPending.store(true);
    const int vendor = apple ? kAppleVendorId : receivers::activeUsbVendorId.load();
    const int product = apple ? kAppleScreenCaptureProduct : receivers::activeUsbProductId.load();
    const UsbDriverKind kind = apple ? UsbDriverKind::LibusbWin32 : UsbDriverKind::WinUsb;
    driverCheckVendorText_ = vendorText(static_cast<std::uint16_t>(vendor));
    driverCheckKind_ = static_cast<int>(kind);

    // A problem noted for an earlier install must not count against this one.
    accessProblem_ = {};
    accessProblem_.vendorId = static_cast<std::uint16_t>(vendor);
    accessProblem_.productId = static_cast<std::uint16_t>(product);

    auto* worker = new receivers::DriverInstallWorker();
    worker->setDevice(vendor, product, static_cast<int>(kind));
    // The outcome is read on the worker's thread, while the worker exists.
    connect(
        worker, &receivers::DriverInstallWorker::finishInstalling, worker,
        [this, worker, kind] {
            const int outcome = static_cast<int>(worker->outcome());
            const QString packagePath = worker->packagePath();
            const QString deviceNode = worker->deviceNode();
            // Only copied values cross to this object's thread, because the worker may already be
            // deleted when the queued call runs.
            QMetaObject::invokeMethod(
                this,
                [this, kind, outcome, packagePath, deviceNode] {
                    onDriverInstallFinished(static_cast<int>(kind), outcome, packagePath,
                                            deviceNode);
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("usb-driver"));
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker,
            &receivers::DriverInstallWorker::onStartInstallDriver);
    // Direct, because the thread object belongs to the thread that created it. A queued quit would
    // never arrive while the destructor blocks that thread in wait(). It is connected after the
    // handler above, so the outcome is read first.
    connect(worker, &receivers::DriverInstallWorker::finishInstalling, thread, &QThread::quit,
            Qt::DirectConnection);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The worker has no parent, as moveToThread() requires, and is freed when its thread finishes.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    if (apple) {
        appleDriverWorker_ = worker;
        appleDriverThread_ = thread;
        // Only the pace is set here; handleApple() starts this timer after the call. The Android
        // branch starts it itself.
        updateProgressTimer_.setInterval(100);
        thread->start(QThread::InheritPriority);
        driverStatusTimer_.start();
        if (waitHint_.show) {
            waitHint_.show();
        }
    } else {
        androidDriverWorker_ = worker;
        androidDriverThread_ = thread;
        thread->start(QThread::InheritPriority);
        driverStatusTimer_.setInterval(150);
        updateProgressTimer_.setInterval(50);
        driverStatusTimer_.start();
        updateProgressTimer_.start();
    }
}

// Polls until the phone can be opened, then takes the next step for the driver kind. With
// driverChecks at 3, three failed checks are counted and the fourth tick reports the time-out.
void UsbDeviceWatch::onCheckDriverStatus() {
    if (driverStatusTicks_ >= timing_.driverChecks) {
        if (driverCheckKind_ == static_cast<int>(UsbDriverKind::LibusbK)) {
            receivers::libusbKWaitEnabled.store(false);
        }
        driverStatusTimer_.stop();
        driverStatusTicks_ = 0;
        if (hub_ != nullptr) {
            emit hub_->connectTargetUsbFailSig(kMsgConnectTimeout);
        }
        return;
    }
    if (!isUsbDriverInstalled(driverCheckVendorText_, driverCheckKind_)) {
        ++driverStatusTicks_;
        // Counts only after the install has answered NoAccess. With accessGraceChecks at 4, the
        // fourth failed check from then on calls reportDeviceAccess(). If that finds no denial,
        // the problem stays noted and each further failed check asks again.
        if (accessProblem_.found && ++accessProblem_.checksSince >= timing_.accessGraceChecks) {
            reportDeviceAccess();
        }
        return;
    }
    driverStatusTimer_.stop();
    driverStatusTicks_ = 0;
    switch (static_cast<UsbDriverKind>(driverCheckKind_)) {
        case UsbDriverKind::WinUsb:
            castTimeoutTimer_.start();
            android_.startAndroidUsbThread();
            break;
        case UsbDriverKind::LibusbWin32:
            // The phone needs a moment after its driver is in place; the
            // pause runs on a timer, not on this thread.
            QTimer::singleShot(timing_.appleStartDelay, this, [this] {
                // The program may have begun to shut down, or a cast may have started, during the
                // pause, so both are asked again.
                if (shutdownInProgress() || media::castActive.load()) {
                    return;
                }
                castTimeoutTimer_.start();
                startAppleSession();
            });
            break;
        case UsbDriverKind::LibusbK:
            receivers::libusbKDriverReady.store(true);
            break;
        default:
            break;
    }
}

// Only NoAccess is of interest, since success shows in the poll. An answer that comes after the
// poll has stopped, or for another driver kind than the one now polled, belongs to an earlier
// attempt and is dropped.
void UsbDeviceWatch::onDriverInstallFinished(int kind, int outcome, const QString& packagePath,
                                             const QString& deviceNode) {
    if (outcome != static_cast<int>(receivers::DriverInstallWorker::Outcome::NoAccess) ||
        !driverStatusTimer_.isActive() || kind != driverCheckKind_) {
        return;
    }
    accessProblem_.found = true;
    accessProblem_.packagePath = packagePath;
    accessProblem_.deviceNode = deviceNode;
    accessProblem_.checksSince = 0;
}

void UsbDeviceWatch::reportDeviceAccess() {
    // Still closed to this user (not gone, not re-enumerating)?
    platform::usb::UsbContext* bus = context();
    bool denied = false;
    if (bus != nullptr) {
        for (const UsbDeviceInfo& device : bus->listDevices()) {
            if (device.vendorId == accessProblem_.vendorId &&
                device.productId == accessProblem_.productId) {
                denied = platform::usbdriver::checkAccess(*bus, device) ==
                         platform::usbdriver::DriverError::Access;
                break;
            }
        }
    }
    if (!denied) {
        return;  // the time-out stays in charge
    }
    // Copied first, because the member is cleared while its values are still needed for the
    // notice.
    const AccessProblem problem = accessProblem_;
    accessProblem_ = {};
    const QStringList values = {problem.deviceNode, problem.packagePath,
                                QString::fromStdString(platform::usbdriver::accessRuleFile(
                                    problem.vendorId, problem.productId)),
                                QString::fromStdString(platform::usbdriver::accessRule(
                                    problem.vendorId, problem.productId))};
    qWarning().noquote() << "[shell/usb]" << problem.deviceNode
                         << "cannot be opened by this user; the access rule is in"
                         << problem.packagePath << ": notice"
                         << static_cast<int>(kMsgDeviceAccessRule);
    // With both flags down, arrivals are accepted again, so plugging the phone in anew starts a
    // fresh attempt.
    receivers::usbDriverInstallPending.store(false);
    receivers::cableSessionPending.store(false);
    updateProgressTimer_.stop();
    if (progress_.reset) {
        progress_.reset();
    }
    driverStatusTimer_.stop();
    driverStatusTicks_ = 0;
    if (waitHint_.hide) {
        waitHint_.hide();
    }
    emit popupNoticeWithValues(kMsgDeviceAccessRule, values);
}

// Limits the wait for a cable cast to begin. At 200 ms a tick, a limit of 100 gives about 20
// seconds. A cast from another source does not end the wait. castTimedOut_ keeps a later
// unplugging from bringing a second failure notice.
void UsbDeviceWatch::onCheckCastTimeOut() {
    if (castTimeoutTicks_ >= timing_.castTimeoutTicks) {
        castTimeoutTimer_.stop();
        castTimeoutTicks_ = 0;
        castTimedOut_ = true;
        if (hub_ != nullptr) {
            emit hub_->connectTargetUsbFailSig(kMsgConnectTimeout);
        }
        return;
    }
    const receivers::CastSourceKind source = receivers::currentCastSource.load();
    if (media::castActive.load() && (source == receivers::CastSourceKind::AndroidCable ||
                                     source == receivers::CastSourceKind::AppleCable)) {
        castTimeoutTicks_ = 0;
        castTimeoutTimer_.stop();
        return;
    }
    ++castTimeoutTicks_;
}

// The count is zeroed with the stop, or the next wait would be shorter by the ticks already used.
void UsbDeviceWatch::onStopCheckDriverStatus() {
    driverStatusTimer_.stop();
    driverStatusTicks_ = 0;
}

void UsbDeviceWatch::onStopCheckCastTimeout() {
    castTimeoutTimer_.stop();
    castTimeoutTicks_ = 0;
}

// Runs some time after the removal and reports only a phone that is really gone. A device of the
// same vendor on the bus means it came back. A bus that cannot be opened shows no device, so the
// phone counts as gone.
void UsbDeviceWatch::onCheckUsbDisconnect(const QString& vendor) {
    bool accessoryPresent = false;
    if (platform::usb::UsbContext* bus = context()) {
        for (const UsbDeviceInfo& device : bus->listDevices()) {
            if (vendorText(device.vendorId).compare(vendor, Qt::CaseInsensitive) == 0) {
                return;
            }
            accessoryPresent = accessoryPresent || device.vendorId == kAccessoryVendorId;
        }
    }
    // The phone came back in accessory mode.
    if (accessoryPresent) {
        return;
    }
    // After a time-out the user has already had a failure notice, and after an adb change the
    // removal is not reported. Both marks last until the next arrival is handled.
    if (!castTimedOut_ && !adbStatusChanged_) {
        appleConflictFound_ = false;
        daemonHoldReported_ = false;
        castTimeoutTicks_ = 0;
        castTimeoutTimer_.stop();
        onConnectTargetDevFail(kMsgDeviceDisconnected);
    }
}

// Ends an attempt: arrivals are let in again, and the driver poll, progress and wait hint stop.
// The cast time-out is not touched here, so onCheckUsbDisconnect() stops it before calling.
void UsbDeviceWatch::onConnectTargetDevFail(testDialogMsgCode code) {
    receivers::usbDriverInstallPending.store(false);
    receivers::cableSessionPending.store(false);
    updateProgressTimer_.stop();
    if (progress_.reset) {
        progress_.reset();
    }
    driverStatusTimer_.stop();
    driverStatusTicks_ = 0;
    accessProblem_ = {};
    if (hub_ != nullptr) {
        emit hub_->popupNotificationSig(code);
    }
    if (waitHint_.hide) {
        waitHint_.hide();
    }
}

// Points the shared driver poll at the accessory vendor. For this kind no session is started:
// access sets libusbKDriverReady, and running out of checks clears libusbKWaitEnabled.
void UsbDeviceWatch::onStartCheckingLibusbK() {
    driverCheckVendorText_ = QStringLiteral("18D1");
    driverCheckKind_ = static_cast<int>(UsbDriverKind::LibusbK);
    driverStatusTimer_.setInterval(100);
    driverStatusTimer_.start();
}

void UsbDeviceWatch::onChangeAdbStatus() {
    adbStatusChanged_ = true;
}

void UsbDeviceWatch::onUdtProgressbar() {
    if (progress_.step) {
        progress_.step();
    }
}

// A running cast settles what was still being waited for. The cast time-out is not stopped here;
// its own next tick sees the cable cast and stops it. Clearing daemonHoldReported_ lets a later
// hold be told to the user again.
void UsbDeviceWatch::onCastStarted() {
    accessProblem_ = {};
    daemonHoldTimer_.stop();
    daemonHoldReported_ = false;
    updateProgressTimer_.stop();
    if (progress_.reset) {
        progress_.reset();
    }
    driverStatusTimer_.stop();
    driverStatusTicks_ = 0;
}

// Forgets the target of the last driver check and puts the two libusbK flags back to not ready and
// waiting allowed, whichever way that check ended. It stops no timer.
void UsbDeviceWatch::resetCastState() {
    accessProblem_ = {};
    driverCheckVendorText_.clear();
    driverCheckKind_ = -1;
    driverStatusTicks_ = 0;
    receivers::libusbKDriverReady.store(false);
    receivers::libusbKWaitEnabled.store(true);
}
