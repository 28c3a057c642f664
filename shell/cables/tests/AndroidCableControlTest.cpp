// The Android cable's start and stop in the shell, with the simulated Android
// phone on the simulated USB bus: one session thread at a time, the end of a
// session ends an Android cable cast (and nothing else), the 12 s hint, a
// stop that releases a session waiting for its driver, and the program's
// final shutdown with a session running.

#include <cstdlib>
#include <memory>

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "media/mic/WasapiLoopbackCapture.h"
#include "media/session/SessionFlags.h"
#include "media/tests/support/TestStreamMaker.h"
#include "platform/audio/ScriptedAudioBackend.h"
#include "platform/secret/SecretStore.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/UsbContext.h"
#include "receivers/androidwifi/AndroidSessionGeometry.h"
#include "receivers/castsource/CableConnection.h"
#include "receivers/castsource/CastSession.h"
#include "shell/CameraBindingStarter.h"
#include "shell/MainWindow.h"
#include "shell/cables/AndroidCableControl.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/tests/TestApp.h"
#include "tools/android_usb_sim/SimulatedAndroidPhone.h"

namespace {

using shell::testing::testApp;
using shell::testing::waitUntil;
using tools::android::Script;
using tools::android::SimulatedAndroidPhone;

// Joins the encoded units in stream order into one byte string. The bytes are copied as they are;
// no separators are added here.
std::vector<std::uint8_t> annexB(const media::testing::EncodedStream& stream) {
    std::vector<std::uint8_t> out;
    for (const auto& unit : stream.units) {
        out.insert(out.end(), unit.bytes.begin(), unit.bytes.end());
    }
    return out;
}

// Gives each test its own simulated bus, temporary folder, IPC namespace and short clip. A test
// then builds either a bare control with makeControl() or a whole main window, and plugs in a
// scripted phone. Hub signals are recorded in stopCasts and notices, so a test can check what the
// user would have been told.
class AndroidCableControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        ASSERT_TRUE(dir.isValid());
        // SDL's dummy driver discards the sound, so the tests need no audio device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id and the test name keep the namespace apart from that of another test
        // running at the same time.
        setenv("OZRA_IPC_NAMESPACE",
               ("aocable" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())
                   .c_str(),
               1);
        setenv("OZRA_REGISTRY_DIR", (dir.path() + "/registry").toLocal8Bit().constData(), 1);
        bus = std::make_shared<platform::usb::SimulatedUsbBus>(
            (dir.path() + "/usb.sock").toStdString());
        std::string error;
        ASSERT_TRUE(bus->start(&error)) << error;
        setenv(platform::usb::kSimulatedBusVariable, bus->socketPath().c_str(), 1);
        // The phone's ids are stored after the reset; they must match those plugIn() gives the
        // phone, since the session looks for the phone they name.
        resetValues();
        receivers::activeUsbVendorId.store(0x04E8);
        receivers::activeUsbProductId.store(0x6860);

        // A small portrait clip: 12 frames with a gop of 6 make two groups of pictures.
        media::testing::StreamRecipe recipe;
        recipe.width = 320;
        recipe.height = 640;
        recipe.frames = 12;
        recipe.gop = 6;
        const auto stream = media::testing::makeStream(recipe);
        ASSERT_TRUE(stream.ok());
        clip = tools::clip::clipFromAnnexB(annexB(stream), recipe.width, recipe.height);
    }

    void TearDown() override {
        // Order matters: the session is asked to end and its owner destroyed, which waits for the
        // thread, while the phone and the bus still exist. The hub goes near the end because the
        // control keeps a raw pointer to it, and the global pointer is cleared before the hub is
        // deleted.
        receivers::castStopRequested.store(true);
        window.reset();
        control.reset();
        if (phone) {
            phone->stopStream();
            bus->detach(*phone);
        }
        bus->stop();
        unsetenv(platform::usb::kSimulatedBusVariable);
        setOzraHub(nullptr);
        hub.reset();
        resetValues();
    }

    // These values are process-wide and outlive a test, so they are reset both before and after
    // it. libusbKWaitEnabled goes back to true because a stop leaves it false, and a frame size of
    // 0 x 0 means that no picture is known yet.
    static void resetValues() {
        receivers::resetCastSource();
        media::castActive.store(false);
        receivers::castStopRequested.store(false);
        receivers::cableSessionPending.store(false);
        receivers::libusbKWaitEnabled.store(true);
        receivers::libusbKDriverReady.store(false);
        receivers::sourceFrameWidth.store(0);
        receivers::sourceFrameHeight.store(0);
    }

    // The hub must exist before the control, which takes its pointer. The hub is also the context
    // object of both connections, so they end with it. The window test does without this method.
    void makeControl() {
        hub = std::make_unique<OzraIntermidate>();
        setOzraHub(hub.get());
        QObject::connect(hub.get(), &OzraIntermidate::stopCastSig, hub.get(),
                         [this] { ++stopCasts; });
        QObject::connect(hub.get(), &OzraIntermidate::popupNotificationSig, hub.get(),
                         [this](testDialogMsgCode code) { notices.push_back(code); });
        control = std::make_unique<AndroidCableControl>(hub.get());
    }

    // Overwrites whatever ids the script carries, so that the phone is the one the session looks
    // for.
    void plugIn(Script s) {
        s.vendorId = 0x04E8;
        s.productId = 0x6860;
        phone = std::make_shared<SimulatedAndroidPhone>(bus, std::move(s));
        ASSERT_TRUE(bus->attach(phone));
    }

    // With loops at 0 the tests do not count on the clip running out: they end the stream or the
    // session themselves.
    Script casting() const {
        Script s;
        s.clip = clip;
        s.loops = 0;
        return s;
    }

    // Declared first and therefore destroyed last, since the bus socket and the registry folder
    // lie inside it.
    QTemporaryDir dir;
    std::shared_ptr<platform::usb::SimulatedUsbBus> bus;
    std::shared_ptr<SimulatedAndroidPhone> phone;
    tools::clip::Clip clip;
    std::unique_ptr<OzraIntermidate> hub;
    std::unique_ptr<AndroidCableControl> control;
    std::unique_ptr<shell::MainWindow> window;
    int stopCasts = 0;
    std::vector<testDialogMsgCode> notices;
};

TEST_F(AndroidCableControlTest, TheEndOfASessionEndsItsCastOnce) {
    makeControl();
    plugIn(casting());
    ASSERT_TRUE(control->startAndroidUsbThread());
    EXPECT_TRUE(receivers::cableSessionPending.load());
    EXPECT_FALSE(control->startAndroidUsbThread());  // one at a time
    // The pending flag covers the time from the start until the cast shows; once castActive is set
    // it must be down again.
    ASSERT_TRUE(waitUntil([] { return media::castActive.load(); }, 30000));
    EXPECT_EQ(receivers::currentCastSource.load(), receivers::CastSourceKind::AndroidCable);
    EXPECT_FALSE(receivers::cableSessionPending.load());
    // The phone vanishes: the session ends and with it the cast.
    phone->stopStream();
    bus->detach(*phone);
    ASSERT_TRUE(waitUntil([&] { return !control->threadRunning(); }, 15000));
    // The thread may have stopped before the queued onSessionFinished has run, so the signal is
    // waited for and not read at once.
    EXPECT_TRUE(waitUntil([&] { return stopCasts == 1; }, 5000));
    EXPECT_TRUE(receivers::castStopRequested.load());
    // Here the wait is meant to time out: 300 ms are given for a second stopCastSig to turn up.
    EXPECT_FALSE(waitUntil([&] { return stopCasts > 1; }, 300));
}

TEST_F(AndroidCableControlTest, TheEndOfASessionLeavesAnotherSourcesCast) {
    makeControl();
    Script s = casting();
    s.debugging = true;  // refused before it takes the source
    plugIn(s);
    // With castActive set, the source comparison in onSessionFinished is what must keep this cast
    // alive: AppleWifi is not AndroidCable.
    media::castActive.store(true);
    receivers::setCastSource(receivers::CastSourceKind::AppleWifi);
    ASSERT_TRUE(control->startAndroidUsbThread());
    ASSERT_TRUE(waitUntil([&] { return !control->threadRunning(); }, 15000));
    EXPECT_FALSE(waitUntil([&] { return stopCasts > 0; }, 300));
    EXPECT_EQ(receivers::currentCastSource.load(), receivers::CastSourceKind::AppleWifi);
}

TEST_F(AndroidCableControlTest, StopReleasesASessionWaitingForItsDriver) {
    makeControl();
    Script s = casting();
    // The denied access sends the session into its wait for a driver, which it announces with
    // startCheckingLibusbKSig.
    s.accessoryAccessDenied = true;
    plugIn(s);
    int driverChecks = 0;
    QObject::connect(hub.get(), &OzraIntermidate::startCheckingLibusbKSig, hub.get(),
                     [&] { ++driverChecks; });
    ASSERT_TRUE(control->startAndroidUsbThread());
    // In its 12 s wait for the driver.
    ASSERT_TRUE(waitUntil([&] { return driverChecks == 1; }, 30000));
    control->stopAndroidUsbThread();
    // No waitUntil is needed, because stopAndroidUsbThread() returns after the thread has ended.
    EXPECT_FALSE(control->threadRunning());
    EXPECT_FALSE(receivers::libusbKWaitEnabled.load());
    EXPECT_TRUE(receivers::castStopRequested.load());
}

// The hint is the session's own: a session that has ended (another source
// may show in the preview by then) never asks to check the phone app.
TEST_F(AndroidCableControlTest, HintIsDroppedOnceItsSessionHasEnded) {
    makeControl();
    // The preview counts as shown and the frame size is still 0 x 0, so onAndroidDataReady() would
    // give the hint; the check for a live session in the timer's lambda has to prevent it.
    control->setPreviewVisible([] { return true; });
    control->setDataReadyDelay(std::chrono::milliseconds(1500));
    // No phone on the bus: the session finds none and ends at once.
    ASSERT_TRUE(control->startAndroidUsbThread());
    ASSERT_TRUE(waitUntil([&] { return !control->threadRunning(); }, 30000));
    // Well past the hint's time.
    QElapsedTimer elapsed;
    elapsed.start();
    // The result is ignored: the call just keeps events running until 4500 ms have passed, three
    // times the hint's delay.
    waitUntil([&] { return elapsed.elapsed() > 4500; }, 10000);
    EXPECT_EQ(notices, std::vector<testDialogMsgCode>{});
}

// The process-wide cast-stop flag is cleared by the start of any cast (a
// cast-start handler that runs late, another receiver starting): a session
// asked to stop still ends, and gives the phone back.
TEST_F(AndroidCableControlTest, AStopOutlastsAClearedCastStopFlag) {
    makeControl();
    plugIn(casting());
    ASSERT_TRUE(control->startAndroidUsbThread());
    // Three frames sent show that the session is streaming when the stop arrives.
    ASSERT_TRUE(waitUntil([&] { return phone->framesSent() >= 3; }, 30000));
    ASSERT_TRUE(control->stopForShutdown());
    // From here on the session's own request, set through sessionStop_, is the one still raised.
    receivers::castStopRequested.store(false);
    EXPECT_TRUE(waitUntil([&] { return !control->threadRunning(); }, 20000));
    EXPECT_TRUE(waitUntil([&] { return phone->openHandles() == 0; }, 5000));
    // Exactly one release: none would leave the phone claimed, and two would mean the cleanup ran
    // twice.
    EXPECT_EQ(phone->interfaceReleases(), 1);
}

TEST_F(AndroidCableControlTest, HintShowsOnlyWithoutAPictureAndWithThePreviewShown) {
    makeControl();
    struct Case {
        int width;
        bool previewShown;
        bool hint;
    };
    // The cases are no picture with the preview shown, no picture with it hidden, and a 1080 x
    // 2160 picture with it shown. The first alone gives the notice.
    for (const Case& c : {Case{0, true, true}, Case{0, false, false}, Case{1080, true, false}}) {
        notices.clear();
        receivers::sourceFrameWidth.store(c.width);
        receivers::sourceFrameHeight.store(c.width * 2);
        control->setPreviewVisible([&] { return c.previewShown; });
        // Called directly, without the timer or a session. The hub's signal is handled within the
        // call, so notices can be compared right after it.
        control->onAndroidDataReady();
        EXPECT_EQ(notices, c.hint ? std::vector<testDialogMsgCode>{kMsgCheckPhoneApp}
                                  : std::vector<testDialogMsgCode>{})
            << c.width << " " << c.previewShown;
    }
}

TEST_F(AndroidCableControlTest, FinalShutdownWaitsForTheSessionAndReleasesThePhone) {
    const QString ini = dir.filePath(QStringLiteral("Morvane/morvane.ini"));
    shell::CameraBindingStarter camera;
    platform::SecretStore secrets(dir.filePath(QStringLiteral("keys/store.key")).toStdString());
    shell::MainWindowServices services{camera, secrets, ini, QDir::currentPath()};
    // The endpoint lister and the controller share one scripted backend. The microphone library
    // path points into a folder this test never creates.
    services.audioDevices = [this] {
        shell::AudioDeviceSettings::Dependencies deps;
        auto backend = std::make_shared<platform::audio::ScriptedAudioBackend>();
        deps.lister = shell::makePlatformCaptureEndpointLister(backend);
        const std::string library =
            dir.filePath(QStringLiteral("no-mic/MorvaneMic.so")).toStdString();
        deps.makeController = [backend, library](QObject* parent) {
            return new media::WasapiLoopbackCapture(parent, library, backend);
        };
        return deps;
    };
    window = std::make_unique<shell::MainWindow>(services);
    plugIn(casting());
    // The window's own control is used here. The pointer is read again after the shutdown, which
    // works because the window lives until TearDown.
    AndroidCableControl* cable = window->androidCable();
    ASSERT_TRUE(cable->startAndroidUsbThread());
    ASSERT_TRUE(waitUntil([&] { return phone->framesSent() >= 3; }, 30000));
    window->onCloseWindow();
    window->beginFinalShutdown();
    // The wait keeps the event loop running, so the end of the session thread can be delivered
    // during the shutdown.
    ASSERT_TRUE(waitUntil([&] { return window->shutdownComplete(); }, 20000));
    EXPECT_FALSE(cable->threadRunning());
    EXPECT_TRUE(waitUntil([&] { return phone->openHandles() == 0; }, 5000));
    EXPECT_EQ(phone->interfaceReleases(), 1);
}

}  // namespace
