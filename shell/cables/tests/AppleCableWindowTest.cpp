// The iPhone cable through the program's own main window: the real window,
// preview window and cast view, the real camera library read by a capture
// client in another process, SDL's disk output as the speaker, and the
// simulated iPhone on the simulated USB bus behind the USB layer. The
// session is started through the cable's direct start (as the device
// watching does when a phone arrives); closing the cast in the preview
// window ends it and gives the phone back; the final shutdown waits for it.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "media/audio/tests/ToneAnalysis.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/mic/WasapiLoopbackCapture.h"
#include "media/session/SessionFlags.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/TestProcess.h"
#include "media/tests/support/TestStreamMaker.h"
#include "platform/audio/ScriptedAudioBackend.h"
#include "platform/secret/SecretStore.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/UsbContext.h"
#include "preview/cameraWidget.h"
#include "receivers/applecable/AppleCableStreamState.h"
#include "receivers/castsource/CastSession.h"
#include "shell/AppConfig.h"
#include "shell/CameraBindingStarter.h"
#include "shell/MainWindow.h"
#include "shell/cables/AppleCableControl.h"
#include "shell/hub/ProcessValues.h"
#include "shell/tests/TestApp.h"
#include "tools/iphone_sim/SimulatedIphone.h"

namespace {

using shell::testing::testApp;
using shell::testing::waitUntil;
using tools::iphone::Script;
using tools::iphone::SimulatedIphone;

constexpr int kWidth = 480;
constexpr int kHeight = 1040;  // the capture size's aspect: no letterbox
// Used both as the number of frames and as the recipe's frame rate, so the clip lasts one second.
constexpr int kFrames = 24;
// Three quarters of the clip's size: 480 x 0.75 = 360 and 1040 x 0.75 = 780.
constexpr int kCaptureWidth = 360;
constexpr int kCaptureHeight = 780;

// Appends the units' bytes unchanged and in order, to form the stream that the clip is made from.
std::vector<std::uint8_t> annexB(const media::testing::EncodedStream& stream) {
    std::vector<std::uint8_t> out;
    for (const auto& unit : stream.units) {
        out.insert(out.end(), unit.bytes.begin(), unit.bytes.end());
    }
    return out;
}

// Peak signal-to-noise ratio of two 8-bit planes in decibels; higher means more alike. If every
// pixel differs by 1, the mean square error is 1 and the result about 48.1. Equal planes would
// divide by zero, so they get 99. n must not be 0.
double lumaPsnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

// Sets up the surroundings of a whole program run: a clip and its reference decode, a settings
// file, a simulated bus and a speaker that writes to a file. build() then creates the main window
// and plugIn() attaches the phone, so a test can adjust its script in between.
class AppleCableWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        binFolder = QDir::currentPath();
        const std::string id = std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        setenv("OZRA_IPC_NAMESPACE", ("acwin" + id).c_str(), 1);
        setenv("OZRA_REGISTRY_DIR", (dir.path() + "/registry").toLocal8Bit().constData(), 1);
        speaker = dir.path() + "/speaker.raw";
        // SDL's disk driver writes the played samples to the named file, where the test can
        // examine them. The delay paces its writes in milliseconds. All of this is set before
        // testApp() and before the window opens any audio.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", speaker.toLocal8Bit().constData(), 1);
        setenv("SDL_DISKAUDIODELAY", "25", 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        testApp();
        // No discovery and no fixed port numbers, so two runs on one machine do not compete for
        // the same port.
        shell::appConfig().discoveryEnabled = false;
        shell::appConfig().androidVideoPort = 0;
        shell::appConfig().androidAudioPort = 0;
        shell::appConfig().discoveryHttpPort = 0;
        // The flag is process-wide: left raised by an earlier test, it would ask the new session
        // to stop.
        receivers::castStopRequested.store(false);
        receivers::resetCastSource();

        media::testing::StreamRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.frames = kFrames;
        recipe.gop = 12;
        recipe.fps = kFrames;
        const auto stream = media::testing::makeStream(recipe);
        ASSERT_TRUE(stream.ok());
        clip = tools::iphone::clipFromAnnexB(annexB(stream), kWidth, kHeight);
        // FFmpeg's own decode of the clip, at the capture size.
        const QString video = dir.path() + "/clip.h264";
        const QString ref = dir.path() + "/ref.nv12";
        ASSERT_TRUE(media::testing::writeElementaryStream(stream, video.toStdString()));
        // Makes the expected pictures independently of the program's own decoder. The output is
        // raw NV12 without headers, so frame i starts at i times the frame size: 360 x 780 x 3 / 2
        // = 421200 bytes.
        ASSERT_TRUE(media::test::runCommand(
            QStringLiteral("ffmpeg -v error -y -threads 1 -i '%1' -vf scale=%2:%3 -f rawvideo "
                           "-pix_fmt nv12 '%4'")
                .arg(video)
                .arg(kCaptureWidth)
                .arg(kCaptureHeight)
                .arg(ref)
                .toStdString()));
        std::ifstream refFile(ref.toStdString(), std::ios::binary);
        reference.assign((std::istreambuf_iterator<char>(refFile)),
                         std::istreambuf_iterator<char>());

        busPath = dir.path() + "/usb.sock";
        bus = std::make_shared<platform::usb::SimulatedUsbBus>(busPath.toStdString());
        std::string error;
        ASSERT_TRUE(bus->start(&error)) << error;
        setenv(platform::usb::kSimulatedBusVariable, busPath.toLocal8Bit().constData(), 1);

        // The camera switched on by default; the standard tier.
        QDir().mkpath(dir.filePath(QStringLiteral("Morvane")));
        // Written before build(), because the main window is given this path when it is created.
        QFile ini(dir.filePath(QStringLiteral("Morvane/morvane.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=true\nfps=30\n"
            "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
            "[CacheInfo]\nspeakerVolume=100\n");
        ini.close();
        secrets = std::make_unique<platform::SecretStore>(
            dir.filePath(QStringLiteral("keys/protected-store.key")).toStdString());
    }

    void TearDown() override {
        // The window goes first, so that a session still running can end while its phone and bus
        // exist.
        window.reset();
        if (phone) {
            bus->detach(*phone);
        }
        bus->stop();
        unsetenv(platform::usb::kSimulatedBusVariable);
        media::virtualCameraEnabled.store(false);
        receivers::resetCastSource();
    }

    void build() {
        shell::MainWindowServices services{
            camera, *secrets, dir.filePath(QStringLiteral("Morvane/morvane.ini")), binFolder};
        // The scripted backend stands in for the machine's audio devices, and the microphone
        // library path names a folder that is not created here.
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
        ASSERT_TRUE(window->startCameraLibraryAndUpdateCheck());
    }

    void plugIn(Script s) {
        phone = std::make_shared<SimulatedIphone>(bus, std::move(s));
        ASSERT_TRUE(bus->attach(phone));
    }

    // The counts must be exactly one. A second release or close makes this false for good, and a
    // wait on it then runs into its time limit.
    bool phoneReleased() const {
        return phone->interfaceReleases() == 1 && phone->closes() == 1 && phone->openHandles() == 0;
    }

    QTemporaryDir dir;
    QString binFolder;
    QString speaker;
    QString busPath;
    tools::iphone::Clip clip;
    std::vector<std::uint8_t> reference;  // NV12 at the capture size, frame after frame
    std::shared_ptr<platform::usb::SimulatedUsbBus> bus;
    std::shared_ptr<SimulatedIphone> phone;
    shell::CameraBindingStarter camera;
    std::unique_ptr<platform::SecretStore> secrets;
    // Declared last and so destroyed first, since the window's services refer to camera and
    // secrets above.
    std::unique_ptr<shell::MainWindow> window;
};

TEST_F(AppleCableWindowTest, CastReachesCameraAndSpeakerAndItsCloseReleasesThePhone) {
    // A missing program fails the test instead of skipping it, so an incomplete build cannot pass
    // unnoticed.
    if (!QFile::exists(binFolder + "/vcam_capture") ||
        !QFile::exists(binFolder + "/libMorvane.so")) {
        GTEST_FAIL() << "camera library or capture client not built";
    }
    build();
    // A capture client in another process, like a video-call program: 10
    // samples a second for 12 s, before, during and after the cast.
    const QString raw = dir.path() + "/capture.raw";
    // The interval is in units of 100 ns: 1000000 of them are 0.1 s, and 120 samples then take 12
    // s.
    media::testing::TestProcess client(
        {(binFolder + "/vcam_capture").toStdString(), "--media-type", "0", "--size",
         std::to_string(kCaptureWidth) + "x" + std::to_string(kCaptureHeight), "--interval",
         "1000000", "--count", "120", "--raw", raw.toStdString(), "--timeout-ms", "60000"});
    ASSERT_TRUE(client.started());
    // The client has to be connected before the phone is plugged in, so that its first samples
    // show the placeholder.
    ASSERT_TRUE(client.waitForOutput("connected", 20000)) << client.output();

    Script s;
    s.clip = clip;
    s.fps = kFrames / 2;  // two-second loops, so the client's samples meet every picture
    s.loops = 0;          // until the cast is closed
    s.pcm = tools::iphone::pcmTone(1000.0, 60.0);
    plugIn(s);
    AppleCableControl* cable = window->appleCable();
    // The start returns before the session has done its work; the pending flag is set within the
    // call, so it can be read at once.
    ASSERT_TRUE(cable->startAppleUsbDataTransferThread());
    EXPECT_TRUE(receivers::cableSessionPending.load());
    EXPECT_FALSE(cable->startAppleUsbDataTransferThread());  // one at a time

    // The cast shows in the preview window.
    ASSERT_TRUE(waitUntil(
        [&] {
            cameraWidget* preview = previewWindow();
            return preview != nullptr && preview->isVisible() &&
                   preview->castView()->framesTaken() >= 2 * kFrames;
        },
        60000))
        << phone->failure();
    EXPECT_FALSE(receivers::cableSessionPending.load());
    EXPECT_EQ(receivers::currentCastSource.load(), receivers::CastSourceKind::AppleCable);
    EXPECT_FALSE(window->isVisible());

    // The user closes the cast in the preview window.
    previewWindow()->onConfirm();
    // Both conditions are needed: the phone can be given back shortly before the session thread
    // has finished.
    ASSERT_TRUE(waitUntil([&] { return phoneReleased() && !cable->threadRunning(); }, 15000))
        << "releases " << phone->interfaceReleases() << " closes " << phone->closes();
    EXPECT_EQ(receivers::currentCastSource.load(), receivers::CastSourceKind::None);
    // Closing the cast must also put the cable's stream counter back to its idle value for the
    // next session.
    EXPECT_EQ(receivers::appleCableParameterSetCount.load(), 0u);
    EXPECT_FALSE(previewWindow()->isVisible());

    // Waits for the client to take its remaining samples and exit; the raw file is complete after
    // that.
    ASSERT_EQ(client.wait(60000), 0) << client.output();
    std::ifstream file(raw.toStdString(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    // NV12 holds one luma byte per pixel and half as many chroma bytes, hence the factor 3 / 2.
    const std::size_t sampleBytes =
        static_cast<std::size_t>(kCaptureWidth) * kCaptureHeight * 3 / 2;
    // At least 40 of the 120 samples, about 4 s of capture, must be there.
    ASSERT_GE(bytes.size(), sampleBytes * 40);
    std::set<int> seen;
    int unindexed = 0;
    double worst = 99.0;
    const std::size_t lumaBytes = static_cast<std::size_t>(kCaptureWidth) * kCaptureHeight;
    // Steps through whole samples; an incomplete one at the end of the file is left out.
    for (std::size_t at = 0; at + sampleBytes <= bytes.size(); at += sampleBytes) {
        // The frame number is drawn into the test picture itself, so a sample can be matched to
        // its reference without any timing. A negative result means that no number was found, as
        // in the placeholder.
        const int index = media::testing::readFrameIndex(bytes.data() + at, kCaptureWidth,
                                                         kCaptureHeight, kCaptureWidth);
        if (index < 0) {
            ++unindexed;
            continue;
        }
        // Checked before the index is used as an offset into the reference: index 3, for example,
        // starts at 3 x 421200 = 1263600.
        ASSERT_LT(index, kFrames);
        seen.insert(index);
        // The picture itself matches FFmpeg's decode of that frame (scaled
        // by another scaler, so not bit for bit).
        const std::size_t refAt = static_cast<std::size_t>(index) * sampleBytes;
        ASSERT_LE(refAt + sampleBytes, reference.size());
        // Keeps the poorest match, so one damaged picture is not hidden by many good ones. Only
        // the luma plane is compared.
        worst = std::min(worst, lumaPsnr(bytes.data() + at, reference.data() + refAt, lumaBytes));
    }
    // 30 dB corresponds to a mean square error of about 65, or roughly 8 grey levels. Without any
    // indexed sample worst would still be 99; the count of seen pictures below catches that case.
    EXPECT_GT(worst, 30.0);
    // The clip's pictures (it loops) reached the camera client.
    EXPECT_GE(seen.size(), static_cast<std::size_t>(kFrames / 2));
    // Some samples must lie outside the cast, which shows that the client kept receiving pictures
    // then too.
    EXPECT_GT(unindexed, 0) << "the placeholder was never seen";

    // The speaker played the phone's tone.
    const std::vector<std::int16_t> played = media::test::readS16File(speaker.toStdString());
    const std::size_t loud = media::test::firstLoudFrame(played, 2, 200);
    // The index counts stereo frames while the vector holds single samples, hence the factor 2. At
    // 48000 Hz, 24000 frames are half a second: if the tone starts at frame 48000, the file needs
    // more than 144000 samples.
    ASSERT_LT((loud + 24000) * 2, played.size()) << "no tone reached the speaker";
    // The pitch of the windows that played (a loaded machine may drop some).
    EXPECT_NEAR(media::test::loudWindowsFrequency(played, 48000, 3000.0), 1000.0, 10.0);
}

// Shuts the program down in the middle of a cast, without closing the cast in the preview window
// first.
TEST_F(AppleCableWindowTest, FinalShutdownWaitsForTheSessionAndReleasesThePhone) {
    build();
    Script s;
    s.clip = clip;
    s.fps = kFrames;
    s.loops = 0;
    plugIn(s);
    AppleCableControl* cable = window->appleCable();
    ASSERT_TRUE(cable->startAppleUsbDataTransferThread());
    // Five frames sent show that the session is streaming, so the shutdown meets a phone in use.
    ASSERT_TRUE(waitUntil([&] { return phone->framesSent() >= 5; }, 60000)) << phone->failure();
    window->onCloseWindow();
    window->beginFinalShutdown();
    ASSERT_TRUE(waitUntil([&] { return window->shutdownComplete(); }, 20000));
    // Checked without a further wait: by the time the shutdown reports itself complete, the phone
    // must already have been given back.
    EXPECT_TRUE(phoneReleased());
    EXPECT_FALSE(cable->threadRunning());
}

}  // namespace
