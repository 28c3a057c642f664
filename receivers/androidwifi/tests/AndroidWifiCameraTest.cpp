// The Android Wi-Fi road into the virtual camera: the phone simulator casts
// a 1080x2340 clip to the video server; the session's pictures reach the cast
// view, whose camera worker drives the real camera library; a capture client
// in another process opens the camera like a video-call program and records
// what it receives. The painted frame indexes must arrive in order up to the
// clip's last frame.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "media/camera/CameraLibrary.h"
#include "media/camera/CameraLibraryBinding.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/MediaNotifier.h"
#include "media/session/SessionFlags.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/TestProcess.h"
#include "media/tests/support/TestStreamMaker.h"
#include "receivers/androidwifi/OzraVideoTcpServer.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 2340;
constexpr int kFrames = 30;
// A third of the clip in each direction (1080 / 3 = 360, 2340 / 3 = 780), so the captured picture
// keeps the clip's aspect ratio.
constexpr int kCaptureWidth = 360;
constexpr int kCaptureHeight = 780;

QApplication* ensureApp() {
    // QApplication keeps references to argc and argv, so they are static and live as long as the
    // application, which is never deleted.
    static int argc = 1;
    static char name[] = "AndroidWifiCameraTest";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// Runs this thread's event loop for at least the given time, so queued signals and socket events
// are still delivered while the test waits.
void pumpFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

TEST(AndroidWifiCameraTest, CastPicturesReachACameraClientInOrder) {
    ensureApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setenv("OZRA_REGISTRY_DIR", (dir.path() + "/registry").toUtf8().constData(), 1);
    // The process id keeps the names of test runs going on at the same time apart.
    setenv("OZRA_IPC_NAMESPACE", ("awifi" + std::to_string(::getpid())).c_str(), 1);
    const QString bin = QCoreApplication::applicationDirPath();
    if (!QFile::exists(bin + "/vcam_capture") || !QFile::exists(bin + "/libMorvane.so")) {
        GTEST_FAIL() << "camera library or capture client not built";
    }
    media::testing::StreamRecipe recipe;
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.frames = kFrames;
    recipe.gop = 10;
    const auto stream = media::testing::makeStream(recipe);
    ASSERT_TRUE(stream.ok());
    const QString clip = dir.path() + "/clip.h264";
    ASSERT_TRUE(media::testing::writeElementaryStream(stream, clip.toStdString()));

    // The camera is loaded, initialised and switched on before the client starts, so the client
    // finds it when it connects.
    ASSERT_EQ(media::loadmorvanedll(), 0u);
    ASSERT_EQ(media::Morvane_InitVcam(), 0u);
    media::Morvane_setVcamOn(true);
    const QString raw = dir.path() + "/capture.raw";
    // 10 samples a second for 8 s: before, during and after the cast.
    media::testing::TestProcess client(
        {(bin + "/vcam_capture").toStdString(), "--media-type", "0", "--size",
         std::to_string(kCaptureWidth) + "x" + std::to_string(kCaptureHeight), "--interval",
         "1000000", "--count", "80", "--raw", raw.toStdString(), "--timeout-ms", "40000"});
    ASSERT_TRUE(client.started());
    // The cast starts only once the client is connected; otherwise the short clip could be over
    // before the first sample is taken.
    ASSERT_TRUE(client.waitForOutput("connected", 20000)) << client.output();

    media::MediaNotifier notifier;
    media::MediaNotifier::install(&notifier);
    media::resolutionTier.store(media::kTierSource);
    media::virtualCameraEnabled.store(true);
    receivers::resetCastSource();
    {
        media::OzraScreenCastWidget view;
        view.resize(kCaptureWidth, kCaptureHeight);
        view.show();
        receivers::setCastViewInstance(&view, &view);
        // Port 0 lets the system choose a free port; the simulator is given the real one through
        // serverPort().
        receivers::OzraVideoTcpServer server(nullptr, 0);
        ASSERT_TRUE(server.isListening());

        QProcess sim;
        sim.start("python3",
                  {bin + "/phone_sim.py", "--video-port", QString::number(server.serverPort()),
                   "--video", clip, "--width", QString::number(kWidth), "--height",
                   QString::number(kHeight), "--fps", "10", "--hold-ms", "1000"});
        QElapsedTimer limit;
        limit.start();
        // Events are pumped here instead of blocking on the process, because the server and the
        // view live on this thread and need its event loop during the cast. At 10 frames a second
        // the 30 frames take about 3 s.
        while (sim.state() != QProcess::NotRunning && limit.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
        pumpFor(300);
        server.closeServer();
        // Integer arithmetic: 30 * 3 / 4 = 22, so up to eight frames may be skipped on the way to
        // the view.
        EXPECT_GE(view.framesTaken(), static_cast<std::uint64_t>(kFrames * 3 / 4));
        // The view is a local object, so its registered pointers are cleared before the block
        // destroys it.
        receivers::setCastViewInstance(nullptr, nullptr);
    }
    media::MediaNotifier::install(nullptr);
    media::virtualCameraEnabled.store(false);
    receivers::resetCastSource();
    // The raw file is read only after the client has exited, when all its samples are written.
    EXPECT_EQ(client.wait(40000), 0) << client.output();

    std::ifstream file(raw.toStdString(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    // 12 bits a pixel: 360 * 780 * 3 / 2 = 421200 bytes a sample. At least 40 of the 80 requested
    // samples must be there.
    const std::size_t sampleBytes =
        static_cast<std::size_t>(kCaptureWidth) * kCaptureHeight * 3 / 2;
    ASSERT_GE(bytes.size(), sampleBytes * 40);
    std::set<int> distinct;
    int last = -1;
    int backwards = 0;
    for (std::size_t at = 0; at + sampleBytes <= bytes.size(); at += sampleBytes) {
        const int index = media::testing::readFrameIndex(bytes.data() + at, kCaptureWidth,
                                                         kCaptureHeight, kCaptureWidth);
        if (index < 0) {
            continue;  // the placeholder before the cast
        }
        // A repeated index is no step back, since the camera may be sampled twice on one picture:
        // 5, 5, 6 counts none, 6, 5 counts one.
        backwards += index < last ? 1 : 0;
        last = index;
        distinct.insert(index);
    }
    EXPECT_EQ(backwards, 0);
    // Sampling and casting both run at about 10 a second but are not synchronised, so some
    // pictures can be missed; 15 different ones are enough.
    EXPECT_GE(distinct.size(), static_cast<std::size_t>(kFrames / 2));
    EXPECT_EQ(last, kFrames - 1);
}

}  // namespace
