// The USB device watching over devices on the simulated USB bus, plugged in
// and out by the test: which arrivals and scan entries start a cable
// session or a driver installation, the driver check and the cast time-out
// with their codes, the disconnect check after an idle unplug, and the
// programs that hold a phone (renamed copies of sleep): reported with codes
// 13 to 16, or ended before the session starts; usbmuxd holding the iPhone
// (a process list that holds it, a phone whose claims answer Busy), reported
// with 30 until it lets go; a phone node this user may not open, reported
// with 31 and the rule that opens it; the first-cast hint around an iPhone
// driver installation.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "media/session/SessionFlags.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/UsbContext.h"
#include "receivers/castsource/CableConnection.h"
#include "receivers/castsource/CastSession.h"
#include "shell/cables/AndroidCableControl.h"
#include "shell/cables/AppleCableControl.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/usbwatch/UsbDeviceWatch.h"
#include "tools/android_usb_sim/SimulatedAndroidPhone.h"
#include "tools/iphone_sim/SimulatedIphone.h"

namespace {

using platform::usb::UsbError;
using Handling = UsbDeviceWatch::Handling;
using namespace std::chrono_literals;

QApplication& app() {
    static int argc = 1;
    static char name[] = "UsbDeviceWatchTest";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

bool waitUntil(const std::function<bool()>& condition, int boundMs) {
    QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A device with one interface of `interfaceClass`; the user may be denied
// its node.
class PlainDevice : public platform::usb::SimulatedUsbDevice {
public:
    PlainDevice(std::uint16_t vendor, std::uint16_t product, std::uint8_t interfaceClass)
        : vendor_(vendor), product_(product), class_(interfaceClass) {}

    platform::usb::UsbDeviceInfo identity() const override {
        platform::usb::UsbDeviceInfo info;
        info.vendorId = vendor_;
        info.productId = product_;
        info.configurationCount = 1;
        return info;
    }
    std::vector<platform::usb::UsbConfigInfo> configurations() const override {
        platform::usb::UsbAltSetting alt;
        alt.interfaceClass = class_;
        platform::usb::UsbConfigInfo config;
        config.configurationValue = 1;
        config.interfaces = {{{alt}}};
        return {config};
    }
    UsbError onOpen() override { return denied.load() ? UsbError::Access : UsbError::Ok; }

    std::atomic<bool> denied{false};

private:
    std::uint16_t vendor_;
    std::uint16_t product_;
    std::uint8_t class_;
};

struct Handled {
    std::uint16_t vendor;
    std::uint16_t product;
    Handling handling;
    bool operator==(const Handled&) const = default;
};

// The rows of the scenario table reach the fixture's parts.
class UsbDeviceWatchTest : public ::testing::Test {
public:
    void SetUp() override {
        app();
        ASSERT_TRUE(work.isValid());
        previousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        bus = std::make_shared<platform::usb::SimulatedUsbBus>(
            (work.path() + "/usb.sock").toStdString());
        std::string error;
        ASSERT_TRUE(bus->start(&error)) << error;
        setenv(platform::usb::kSimulatedBusVariable, bus->socketPath().c_str(), 1);
        accountSignedIn().store(true);
        castClosedByUser() = false;
        resetSessionValues();

        hub = std::make_unique<OzraIntermidate>();
        setOzraHub(hub.get());
        apple = std::make_unique<AppleCableControl>(hub.get());
        android = std::make_unique<AndroidCableControl>(hub.get());
        watch = std::make_unique<UsbDeviceWatch>(hub.get(), *apple, *android);
        // The time-outs end a row only where it waits for them
        // (shortTimeOuts()); elsewhere they stay far beyond what a loaded
        // machine may hold the test back, so that no row races them.
        timing.driverChecks = 400;
        timing.castTimeoutTicks = 300;
        // Longer than the simulated phones take to come back in accessory mode.
        timing.disconnectDelay = 1000ms;
        timing.appleStartDelay = 300ms;
        timing.programEndLimit = 10000ms;
        timing.accessGraceChecks = 4;
        watch->setTiming(timing);
        // As the main window wires them.
        QObject::connect(hub.get(), &OzraIntermidate::connectTargetUsbFailSig, watch.get(),
                         &UsbDeviceWatch::onConnectTargetDevFail);
        QObject::connect(hub.get(), &OzraIntermidate::startCheckingLibusbKSig, watch.get(),
                         &UsbDeviceWatch::onStartCheckingLibusbK);
        QObject::connect(hub.get(), &OzraIntermidate::changeAdbStatusSig, watch.get(),
                         &UsbDeviceWatch::onChangeAdbStatus);
        QObject::connect(hub.get(), &OzraIntermidate::popupNotificationSig, hub.get(),
                         [this](testDialogMsgCode code) { notices.push_back(code); });
        QObject::connect(
            watch.get(), &UsbDeviceWatch::popupNoticeWithValues, watch.get(),
            [this](testDialogMsgCode code, const QStringList&) { texts.push_back(code); });
        QObject::connect(hub.get(), &OzraIntermidate::startCastSig, hub.get(),
                         [] { media::castActive.store(true); });
        QObject::connect(watch.get(), &UsbDeviceWatch::deviceHandled, watch.get(),
                         [this](std::uint16_t v, std::uint16_t p, Handling h) {
                             handled.push_back({v, p, h});
                         });
    }

    void TearDown() override {
        receivers::castStopRequested.store(true);
        android->stopAndroidUsbThread();
        EXPECT_TRUE(waitUntil([&] { return !apple->threadRunning(); }, 30000));
        watch.reset();
        android.reset();
        apple.reset();
        for (const auto& device : devices) {
            bus->detach(*device);
        }
        devices.clear();
        bus->stop();
        unsetenv(platform::usb::kSimulatedBusVariable);
        setOzraHub(nullptr);
        hub.reset();
        accountSignedIn().store(false);
        resetSessionValues();
        QDir::setCurrent(previousFolder);
    }

    // The driver check and the cast time-out end after 8 ticks, for the rows
    // that wait for them.
    void shortTimeOuts() {
        timing.driverChecks = 8;
        timing.castTimeoutTicks = 8;
        watch->setTiming(timing);
    }

    static void resetSessionValues() {
        receivers::resetCastSource();
        media::castActive.store(false);
        receivers::castStopRequested.store(false);
        receivers::cableSessionPending.store(false);
        receivers::usbDriverInstallPending.store(false);
        receivers::libusbKWaitEnabled.store(true);
        receivers::libusbKDriverReady.store(false);
    }

    template <typename Device>
    std::shared_ptr<Device> plug(std::shared_ptr<Device> device) {
        EXPECT_TRUE(bus->attach(device));
        devices.push_back(device);
        return device;
    }

    std::shared_ptr<tools::android::SimulatedAndroidPhone> androidPhone(std::uint16_t vendor,
                                                                        std::uint16_t product,
                                                                        bool denied = false) {
        tools::android::Script script;
        script.vendorId = vendor;
        script.productId = product;
        script.normalAccessDenied = denied;
        return std::make_shared<tools::android::SimulatedAndroidPhone>(bus, script);
    }

    void unplug(platform::usb::SimulatedUsbDevice& device) { bus->detach(device); }

    bool handledAs(std::uint16_t vendor, std::uint16_t product, Handling handling, int boundMs) {
        return waitUntil(
            [&] {
                for (const Handled& h : handled) {
                    if (h == Handled{vendor, product, handling}) {
                        return true;
                    }
                }
                return false;
            },
            boundMs);
    }

    bool noticed(testDialogMsgCode code, int boundMs) {
        return waitUntil(
            [&] { return std::find(notices.begin(), notices.end(), code) != notices.end(); },
            boundMs);
    }

    QTemporaryDir work;
    UsbDeviceWatch::Timing timing;
    QString previousFolder;
    std::shared_ptr<platform::usb::SimulatedUsbBus> bus;
    std::vector<std::shared_ptr<platform::usb::SimulatedUsbDevice>> devices;
    std::unique_ptr<OzraIntermidate> hub;
    std::unique_ptr<AppleCableControl> apple;
    std::unique_ptr<AndroidCableControl> android;
    std::unique_ptr<UsbDeviceWatch> watch;
    std::vector<testDialogMsgCode> notices;
    std::vector<testDialogMsgCode> texts;  // notices with values
    std::vector<Handled> handled;
};

// One scenario per row: what is plugged in (and when), what the watching
// does with it, and the codes it shows.
TEST_F(UsbDeviceWatchTest, Scenarios) {
    struct Case {
        std::string name;
        std::function<void(UsbDeviceWatchTest&)> run;
    };
    const std::vector<Case> cases = {
        {"an arriving Android phone with its driver gets a receive thread",
         [](UsbDeviceWatchTest& t) {
             t.watch->startNotifications();
             auto phone = t.plug(t.androidPhone(0x04E8, 0x6860));
             ASSERT_TRUE(t.handledAs(0x04E8, 0x6860, Handling::AndroidSession, 15000));
             EXPECT_TRUE(receivers::cableSessionPending.load() || media::castActive.load());
             // It switches into accessory mode and casts; its coming back as
             // an accessory is no new phone and no disconnect.
             ASSERT_TRUE(waitUntil([&] { return media::castActive.load(); }, 30000));
             EXPECT_EQ(receivers::activeUsbVendorId.load(), 0x04E8);
             EXPECT_FALSE(t.handledAs(0x18D1, 0x2D04, Handling::AndroidSession, 500));
             EXPECT_TRUE(t.notices.empty());
         }},
        {"phones present at the scan are handled in order, one thread",
         [](UsbDeviceWatchTest& t) {
             t.plug(t.androidPhone(0x18D1, 0x4EE1));
             t.plug(t.androidPhone(0x2717, 0xFF48));
             t.plug(std::make_shared<PlainDevice>(0x1234, 0x0001, 0xFF));  // no phone
             t.watch->enumAllUsbDevices();
             ASSERT_TRUE(waitUntil([&] { return !t.watch->busy(); }, 15000));
             std::vector<Handled> scanned;
             for (const Handled& h : t.handled) {
                 if (h.handling != Handling::Ignored) {
                     scanned.push_back(h);
                 }
             }
             ASSERT_EQ(scanned.size(), 2u);
             EXPECT_EQ(scanned[0], (Handled{0x18D1, 0x4EE1, Handling::AndroidSession}));
             // Each entry names the phone the receiver opens when it opens
             // one: the receiver started for the first may already have
             // switched the second into accessory mode, which then is not
             // listed under its own ids any more when its turn comes.
             EXPECT_EQ(scanned[1].vendor, 0x2717);
             EXPECT_TRUE(scanned[1].handling == Handling::AndroidSession ||
                         scanned[1].handling == Handling::AndroidInstall);
             EXPECT_EQ(receivers::activeUsbVendorId.load(), 0x2717);
             EXPECT_TRUE(t.android->threadRunning());
         }},
        {"a phone without access: installation, then its access rule (31), no time-out",
         [](UsbDeviceWatchTest& t) {
             t.shortTimeOuts();
             t.watch->startNotifications();
             t.plug(t.androidPhone(0x04E8, 0x6860, true));
             ASSERT_TRUE(t.handledAs(0x04E8, 0x6860, Handling::AndroidInstall, 15000));
             EXPECT_TRUE(receivers::usbDriverInstallPending.load());
             EXPECT_EQ(t.watch->driverStatusTimer()->interval(), 150);
             EXPECT_EQ(t.watch->driverCheckVendorText(), "04E8");
             ASSERT_TRUE(waitUntil([&] { return !t.texts.empty(); }, 15000));
             EXPECT_EQ(t.texts, std::vector<testDialogMsgCode>{kMsgDeviceAccessRule});
             EXPECT_FALSE(receivers::usbDriverInstallPending.load());
             EXPECT_FALSE(t.watch->driverStatusTimer()->isActive());
             EXPECT_FALSE(t.android->threadRunning());
             EXPECT_FALSE(t.noticed(kMsgConnectTimeout, 2000));
             // Its package is named by its ids.
             EXPECT_TRUE(QFile::exists(t.work.path() +
                                       "/ozra_driver/VID_04E8_PID_6860/VID_04E8_PID_6860.inf"));
         }},
        {"a phone whose access is granted during the installation gets a thread",
         [](UsbDeviceWatchTest& t) {
             t.watch->startNotifications();
             auto phone = t.plug(t.androidPhone(0x04E8, 0x6860, true));
             ASSERT_TRUE(t.handledAs(0x04E8, 0x6860, Handling::AndroidInstall, 15000));
             phone->grantAccess();
             ASSERT_TRUE(waitUntil([&] { return t.android->threadRunning(); }, 15000));
             EXPECT_TRUE(t.watch->castTimeoutTimer()->isActive());
             EXPECT_FALSE(t.watch->driverStatusTimer()->isActive());
         }},
        {"an idle unplug reports code 26",
         [](UsbDeviceWatchTest& t) {
             t.watch->startNotifications();
             auto phone = t.plug(t.androidPhone(0x04E8, 0x6860, true));
             ASSERT_TRUE(t.handledAs(0x04E8, 0x6860, Handling::AndroidInstall, 15000));
             t.unplug(*phone);
             ASSERT_TRUE(t.noticed(kMsgDeviceDisconnected, 10000));
             EXPECT_FALSE(receivers::usbDriverInstallPending.load());
         }},
        {"an idle unplug while an 18D1 device is present reports nothing",
         [](UsbDeviceWatchTest& t) {
             t.watch->startNotifications();
             auto phone = t.plug(t.androidPhone(0x04E8, 0x6860, true));
             ASSERT_TRUE(t.handledAs(0x04E8, 0x6860, Handling::AndroidInstall, 15000));
             t.plug(t.androidPhone(0x18D1, 0x2D00, true));  // the phone back as an accessory
             ASSERT_TRUE(t.handledAs(0x18D1, 0x2D00, Handling::Ignored, 5000));
             t.unplug(*phone);
             EXPECT_FALSE(t.noticed(kMsgDeviceDisconnected, 2500));
         }},
        {"an unplug after the user closed the cast is not checked",
         [](UsbDeviceWatchTest& t) {
             t.watch->startNotifications();
             auto phone = t.plug(t.androidPhone(0x04E8, 0x6860, true));
             ASSERT_TRUE(t.handledAs(0x04E8, 0x6860, Handling::AndroidInstall, 15000));
             castClosedByUser() = true;
             t.unplug(*phone);
             EXPECT_FALSE(t.noticed(kMsgDeviceDisconnected, 2500));
             EXPECT_FALSE(castClosedByUser());
         }},
        {"a keyboard of a listed vendor is no phone",
         [](UsbDeviceWatchTest& t) {
             t.watch->startNotifications();
             t.plug(std::make_shared<PlainDevice>(0x18D1, 0x5001, 0x03));
             ASSERT_TRUE(t.handledAs(0x18D1, 0x5001, Handling::Ignored, 5000));
             EXPECT_FALSE(t.android->threadRunning());
         }},
        {"arrivals during a pending cable session are ignored",
         [](UsbDeviceWatchTest& t) {
             t.watch->startNotifications();
             receivers::cableSessionPending.store(true);
             t.plug(t.androidPhone(0x04E8, 0x6860));
             ASSERT_TRUE(t.handledAs(0x04E8, 0x6860, Handling::Ignored, 5000));
             EXPECT_FALSE(t.android->threadRunning());
         }},
        {"the accessory's driver check releases the waiting receiver",
         [](UsbDeviceWatchTest& t) {
             auto accessory = t.plug(t.androidPhone(0x18D1, 0x2D04, true));
             emit t.hub->startCheckingLibusbKSig();
             ASSERT_TRUE(waitUntil([&] { return t.watch->driverStatusTimer()->isActive(); }, 5000));
             EXPECT_EQ(t.watch->driverStatusTimer()->interval(), 100);
             EXPECT_FALSE(waitUntil([] { return receivers::libusbKDriverReady.load(); }, 400));
             accessory->grantAccess();
             ASSERT_TRUE(waitUntil([] { return receivers::libusbKDriverReady.load(); }, 5000));
             EXPECT_FALSE(t.watch->driverStatusTimer()->isActive());
         }},
        {"the accessory's driver check times out: the wait ends, then code 29",
         [](UsbDeviceWatchTest& t) {
             t.shortTimeOuts();
             t.plug(t.androidPhone(0x18D1, 0x2D04, true));
             emit t.hub->startCheckingLibusbKSig();
             ASSERT_TRUE(t.noticed(kMsgConnectTimeout, 10000));
             EXPECT_FALSE(receivers::libusbKWaitEnabled.load());
             EXPECT_FALSE(receivers::libusbKDriverReady.load());
         }},
        {"no picture in time: code 29, and the next idle unplug stays quiet",
         [](UsbDeviceWatchTest& t) {
             t.shortTimeOuts();
             t.watch->startNotifications();
             auto phone = t.plug(t.androidPhone(0x04E8, 0x6860, true));
             ASSERT_TRUE(t.handledAs(0x04E8, 0x6860, Handling::AndroidInstall, 15000));
             t.watch->castTimeoutTimer()->start();
             ASSERT_TRUE(waitUntil([&] { return t.watch->castTimedOut(); }, 10000));
             EXPECT_TRUE(t.noticed(kMsgConnectTimeout, 1000));
             t.notices.clear();
             t.unplug(*phone);
             EXPECT_FALSE(t.noticed(kMsgDeviceDisconnected, 2500));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row on a fresh watch and bus.
        TearDown();
        notices.clear();
        texts.clear();
        handled.clear();
        SetUp();
        c.run(*this);
    }
}

// Programs that hold a phone, as renamed copies of sleep.
class ConflictingProgramsTest : public UsbDeviceWatchTest {
protected:
    void TearDown() override {
        for (auto& program : programs) {
            program->kill();
            program->waitForFinished(5000);
        }
        programs.clear();
        UsbDeviceWatchTest::TearDown();
    }

    QProcess* run(const std::string& name) {
        const std::filesystem::path copy = std::filesystem::path(work.path().toStdString()) / name;
        std::filesystem::copy_file("/bin/sleep", copy,
                                   std::filesystem::copy_options::overwrite_existing);
        auto process = std::make_unique<QProcess>();
        process->start(QString::fromStdString(copy.string()), {QStringLiteral("120")});
        EXPECT_TRUE(process->waitForStarted(10000));
        programs.push_back(std::move(process));
        return programs.back().get();
    }

    std::vector<std::unique_ptr<QProcess>> programs;
};

TEST_F(ConflictingProgramsTest, IphoneArrivalsReportOrEndThem) {
    struct Case {
        std::vector<std::string> running;
        Handling handling;
        std::vector<testDialogMsgCode> notices;
        bool ended;  // the programs were ended
    };
    const std::vector<Case> cases = {
        {{"finderlive.exe"}, Handling::Conflict, {kMsgCloseChannelsFirst}, false},
        {{"直播伴侣.exe", "zadig.exe"}, Handling::Conflict, {kMsgRemoveIosCastDouyin}, false},
        {{"kwailive.exe", "usbscreendriver.exe"},
         Handling::Conflict,
         {kMsgRemoveIosCastKuaishou},
         false},
        {{"i4Tools.exe"}, Handling::Conflict, {kMsgQuitAisiFirst}, false},
        // One of a pair alone is no conflict.
        {{"zadig.exe"}, Handling::AppleSession, {}, false},
        {{"AppleMobileDeviceService.exe", "zovivizevurorive64.exe"},
         Handling::AppleSession,
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.running.front());
        UsbDeviceWatchTest::TearDown();
        notices.clear();
        handled.clear();
        SetUp();
        std::vector<QProcess*> started;
        for (const std::string& name : c.running) {
            started.push_back(run(name));
        }
        watch->startNotifications();
        plug(std::make_shared<PlainDevice>(0x05AC, 0x12A8, 0xFF));
        ASSERT_TRUE(handledAs(0x05AC, 0x12A8, c.handling, 20000));
        if (c.handling != Handling::Conflict) {
            // The session started, and the cast time-out waits for its picture.
            EXPECT_TRUE(watch->castTimeoutTimer()->isActive());
        }
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(watch->appleConflictFound(), c.handling == Handling::Conflict);
        for (QProcess* process : started) {
            EXPECT_EQ(waitUntil([&] { return process->state() == QProcess::NotRunning; },
                                c.ended ? 5000 : 500),
                      c.ended);
        }
        if (c.handling == Handling::Conflict) {
            // Later arrivals are ignored until a disconnect check clears it.
            plug(std::make_shared<PlainDevice>(0x05AC, 0x12A8, 0xFF));
            EXPECT_TRUE(handledAs(0x05AC, 0x12A8, Handling::Ignored, 5000));
        }
        for (auto& program : programs) {
            program->kill();
            program->waitForFinished(5000);
        }
        programs.clear();
    }
}

TEST_F(ConflictingProgramsTest, AStaleInstallerIsEndedBeforeAnAndroidPhone) {
    QProcess* installer = run("installer_x64.exe");
    watch->startNotifications();
    plug(androidPhone(0x04E8, 0x6860));
    ASSERT_TRUE(handledAs(0x04E8, 0x6860, Handling::AndroidSession, 20000));
    EXPECT_TRUE(waitUntil([&] { return installer->state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(installer->exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(notices.empty());
}

// usbmuxd and the iPhone. The process list is the test's own; the phone is
// the simulated iPhone, whose claims and configuration changes answer Busy
// while a daemon holds it.
class DaemonHoldTest : public UsbDeviceWatchTest {
protected:
    void SetUp() override {
        UsbDeviceWatchTest::SetUp();
        daemon.store(platform::ProcessPresence::NotRunning);
        watch->setProcessProbe([this](const std::string& name) {
            return name == UsbDeviceWatch::kUsbmuxdProgram ? daemon.load()
                                                           : platform::ProcessPresence::NotRunning;
        });
        UsbDeviceWatch::Timing timing;
        timing.driverChecks = 8;
        timing.castTimeoutTicks = 40;
        timing.appleStartDelay = 300ms;
        timing.daemonHoldCheck = 200ms;
        watch->setTiming(timing);
        watch->startNotifications();
    }

    std::shared_ptr<tools::iphone::SimulatedIphone> iphone(bool held) {
        tools::iphone::Script script;
        script.heldByDaemon = held;
        return std::make_shared<tools::iphone::SimulatedIphone>(bus, script);
    }

    int count(testDialogMsgCode code) const {
        return static_cast<int>(std::count(notices.begin(), notices.end(), code));
    }

    std::atomic<platform::ProcessPresence> daemon{platform::ProcessPresence::NotRunning};
};

TEST_F(DaemonHoldTest, AHeldIphoneIsReportedOnceAndCastsWhenTheDaemonLetsGo) {
    struct Case {
        const char* name;
        platform::ProcessPresence process;  // what the process list says
        bool claimBusy;                     // the phone answers Busy
    };
    const Case cases[] = {
        {"the daemon runs", platform::ProcessPresence::Running, false},
        {"the daemon runs and holds", platform::ProcessPresence::Running, true},
        // Another user's daemon: the list cannot tell, the claim does.
        {"an unreadable process holds", platform::ProcessPresence::Unknown, true},
        {"a daemon the list does not show holds", platform::ProcessPresence::NotRunning, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        notices.clear();
        handled.clear();
        SetUp();
        daemon.store(c.process);
        auto phone = plug(iphone(c.claimBusy));
        ASSERT_TRUE(handledAs(0x05AC, 0x12A8, Handling::Conflict, 20000));
        EXPECT_EQ(notices, std::vector<testDialogMsgCode>{kMsgUsbmuxdHoldsIphone});
        EXPECT_TRUE(watch->appleConflictFound());
        EXPECT_TRUE(watch->waitingForDaemon());
        // Left alone: never claimed, never configured, no session.
        EXPECT_FALSE(apple->threadRunning());
        EXPECT_EQ(phone->packetsSent(), 0);
        EXPECT_FALSE(phone->interfaceClaimed(1));
        // Looked at again and again, reported once.
        handled.clear();
        EXPECT_FALSE(handledAs(0x05AC, 0x12A8, Handling::AppleSession, 1000));
        EXPECT_EQ(count(kMsgUsbmuxdHoldsIphone), 1);

        // The user stops the daemon: no replug, the session starts.
        phone->setHeldByDaemon(false);
        daemon.store(platform::ProcessPresence::NotRunning);
        ASSERT_TRUE(handledAs(0x05AC, 0x12A8, Handling::AppleSession, 10000));
        EXPECT_TRUE(waitUntil([&] { return phone->packetsSent() > 0; }, 15000));
        EXPECT_FALSE(watch->appleConflictFound());
        EXPECT_FALSE(watch->waitingForDaemon());
        EXPECT_EQ(count(kMsgUsbmuxdHoldsIphone), 1);
        EXPECT_EQ(count(kMsgConnectTimeout), 0);
    }
}

// Only the session meets the hold (its configuration switch answers Busy;
// the claims the watching tries are free): reported from the session's end,
// tried again later and later, and cast once the hold is gone.
TEST_F(DaemonHoldTest, ASessionRefusedAsBusyIsReportedAndTriedAgain) {
    class ConfigurationHeld : public tools::iphone::SimulatedIphone {
    public:
        using SimulatedIphone::SimulatedIphone;
        platform::usb::UsbError onSetConfiguration(int value) override {
            if (held.load()) {
                refusals.fetch_add(1);
                return platform::usb::UsbError::Busy;
            }
            return SimulatedIphone::onSetConfiguration(value);
        }
        std::atomic<bool> held{true};
        std::atomic<int> refusals{0};
    };
    auto phone = plug(std::make_shared<ConfigurationHeld>(bus, tools::iphone::Script{}));
    ASSERT_TRUE(handledAs(0x05AC, 0x12A8, Handling::AppleSession, 20000));
    ASSERT_TRUE(noticed(kMsgUsbmuxdHoldsIphone, 20000));
    EXPECT_TRUE(watch->waitingForDaemon());
    // The session that waited for its picture is gone: no time-out later.
    EXPECT_FALSE(watch->castTimeoutTimer()->isActive());
    ASSERT_TRUE(waitUntil([&] { return phone->refusals.load() >= 2; }, 20000));
    EXPECT_EQ(count(kMsgUsbmuxdHoldsIphone), 1);
    phone->held.store(false);
    ASSERT_TRUE(waitUntil([&] { return phone->packetsSent() > 0; }, 30000));
    EXPECT_EQ(count(kMsgUsbmuxdHoldsIphone), 1);
    EXPECT_EQ(count(kMsgConnectTimeout), 0);
}

// A phone node this user may not open: an installation starts (with the
// first-cast hint for the iPhone); when its node stays closed, notice 31
// names the node, the package file, where the rule goes and the rule, the
// hint goes, and no time-out follows. When access appears meanwhile (udev
// applying its rule late), the session starts and no notice is given.
TEST_F(DaemonHoldTest, AClosedNodeIsReportedWithItsRule) {
    struct Notice {
        testDialogMsgCode code;
        QStringList values;
    };
    for (const bool appears : {false, true}) {
        SCOPED_TRACE(appears ? "access appears" : "access never comes");
        TearDown();
        notices.clear();
        handled.clear();
        SetUp();
        std::vector<Notice> texts;
        QObject::connect(watch.get(), &UsbDeviceWatch::popupNoticeWithValues, watch.get(),
                         [&](testDialogMsgCode code, const QStringList& values) {
                             texts.push_back({code, values});
                         });
        int hintShown = 0;
        int hintHidden = 0;
        watch->setWaitHint({[&] { ++hintShown; }, [&] { ++hintHidden; }});
        UsbDeviceWatch::Timing timing;
        timing.driverChecks = 60;
        timing.accessGraceChecks = 4;
        timing.appleStartDelay = 300ms;
        watch->setTiming(timing);

        tools::iphone::Script script;
        script.accessDenied = true;
        auto phone = plug(std::make_shared<tools::iphone::SimulatedIphone>(bus, script));
        ASSERT_TRUE(handledAs(0x05AC, 0x12A8, Handling::AppleInstall, 20000));
        EXPECT_EQ(hintShown, 1);
        EXPECT_TRUE(watch->driverStatusTimer()->isActive());
        if (appears) {
            phone->setAccessDenied(false);
            ASSERT_TRUE(waitUntil([&] { return phone->packetsSent() > 0; }, 20000));
            EXPECT_TRUE(texts.empty());
            EXPECT_EQ(hintHidden, 0);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return !texts.empty(); }, 20000));
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].code, kMsgDeviceAccessRule);
        const QStringList& v = texts[0].values;
        ASSERT_EQ(v.size(), 4);
        EXPECT_TRUE(v[0].startsWith(QStringLiteral("/dev/bus/usb/"))) << v[0].toStdString();
        EXPECT_EQ(
            v[1],
            QDir(work.path()).filePath(QStringLiteral("VID_05AC_PID_12A8/VID_05AC_PID_12A8.inf")));
        EXPECT_EQ(v[2], QStringLiteral("/etc/udev/rules.d/70-ozracast-05ac-12a8.rules"));
        EXPECT_EQ(v[3], QStringLiteral("SUBSYSTEM==\"usb\", ATTR{idVendor}==\"05ac\", "
                                       "ATTR{idProduct}==\"12a8\", TAG+=\"uaccess\""));
        QFile package(v[1]);
        ASSERT_TRUE(package.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(package.readAll()).contains(QStringLiteral("Rule=") + v[3]));
        EXPECT_EQ(hintHidden, 1);
        EXPECT_FALSE(watch->driverStatusTimer()->isActive());
        EXPECT_FALSE(receivers::usbDriverInstallPending.load());
        // Nothing more: no time-out after the notice.
        EXPECT_FALSE(noticed(kMsgConnectTimeout, 2500));
        EXPECT_EQ(phone->packetsSent(), 0);
    }
}

}  // namespace
