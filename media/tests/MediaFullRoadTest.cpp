// The whole video road across processes: the receiver stand-in pushes an
// H.264 stream at 30 fps through the transformer, the decoder and the frame
// exchange into the cast view, whose camera worker drives the real camera
// library; the capture client opens the camera in another process the way
// a video-call program does and records what it receives.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "media/camera/CameraLibrary.h"
#include "media/camera/CameraLibraryBinding.h"
#include "media/camera/VirtualCameraFrameWorker.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/MediaNotifier.h"
#include "media/session/SessionFlags.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/ReceiverStandIn.h"
#include "media/tests/support/TestProcess.h"
#include "media/tests/support/TestStreamMaker.h"
#include "platform/dl/ModulePath.h"

namespace {

using media::testing::ReceiverStandIn;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 120;
// The view and the camera client normally take every frame of the 30 fps
// cast; a loaded machine may hold either back for a while, so half of them
// are required. Under the thread sanitizer everything runs several times
// slower and the rate is not checked at all; order and the last frame are.
#if defined(__SANITIZE_THREAD__)
constexpr bool kCheckRate = false;
#else
constexpr bool kCheckRate = true;
#endif

QApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "MediaFullRoadTest";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// Runs the event loop until `condition` holds, at most `ms`.
template <typename Condition>
bool pumpUntil(Condition condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The index painted into the picture the view presented last (-1: none).
int presentedIndex(const media::OzraScreenCastWidget& view) {
    const QImage image = view.presentedImage();
    if (image.isNull()) {
        return -1;
    }
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    return media::testing::readFrameIndex(gray.constBits(), gray.width(), gray.height(),
                                          static_cast<int>(gray.bytesPerLine()));
}

TEST(MediaFullRoadTest, FramesReachACameraClientInOrder) {
    ensureApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setenv("OZRA_REGISTRY_DIR", (dir.path() + "/registry").toUtf8().constData(), 1);
    setenv("OZRA_IPC_NAMESPACE", ("road" + std::to_string(::getpid())).c_str(), 1);
    const QString bin = QString::fromStdString(platform::executableFolder());
    if (!QFile::exists(bin + "/vcam_capture") || !QFile::exists(bin + "/libMorvane.so")) {
        GTEST_FAIL() << "camera library or capture client not built";
    }
    ASSERT_EQ(media::loadmorvanedll(), 0u);
    ASSERT_EQ(media::Morvane_InitVcam(), 0u);
    media::Morvane_setVcamOn(true);

    const QString raw = dir.path() + "/capture.raw";
    media::testing::TestProcess client(
        {(bin + "/vcam_capture").toStdString(), "--media-type", "0", "--size",
         std::to_string(kWidth) + "x" + std::to_string(kHeight), "--interval", "166666", "--count",
         "330", "--raw", raw.toStdString(), "--timeout-ms", "40000"});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.waitForOutput("connected", 20000)) << client.output();

    media::MediaNotifier notifier;
    media::MediaNotifier::install(&notifier);
    media::resolutionTier.store(media::kTierSource);
    media::virtualCameraEnabled.store(true);
    {
        media::OzraScreenCastWidget view;
        view.resize(kWidth, kHeight);
        view.show();

        media::testing::StreamRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.frames = kFrames;
        recipe.gop = 30;
        const auto stream = media::testing::makeStream(recipe);
        ASSERT_TRUE(stream.ok());
        ReceiverStandIn standIn(ReceiverStandIn::Mode::AndroidWifi, stream.codecId, &view, &view);
        ASSERT_TRUE(standIn.startStream(stream));
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kFrames; ++i) {
            const qint64 due = static_cast<qint64>(i) * 1000 / 30;
            while (clock.elapsed() < due) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            }
            standIn.push(stream.units[static_cast<std::size_t>(i)]);
        }
        // The last frame was shown and its snapshot handed on to the camera.
        const media::VirtualCameraFrameWorker* worker = view.cameraWorker();
        EXPECT_TRUE(pumpUntil(
            [&] {
                return presentedIndex(view) == kFrames - 1 &&
                       worker->framesSent() + worker->replacedPending() == view.framesTaken();
            },
            20000));
        standIn.stop();
        EXPECT_EQ(view.cameraWorker()->formatCalls(), 1u);
        if (kCheckRate) {
            EXPECT_GE(view.framesTaken(), static_cast<std::uint64_t>(kFrames / 2));
        }
    }
    media::MediaNotifier::install(nullptr);
    media::virtualCameraEnabled.store(false);
    EXPECT_EQ(client.wait(40000), 0) << client.output();

    std::ifstream file(raw.toStdString(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    const std::size_t sampleBytes = static_cast<std::size_t>(kWidth) * kHeight * 3 / 2;
    ASSERT_GE(bytes.size(), sampleBytes * 100);
    std::set<int> distinct;
    int last = -1;
    int backwards = 0;
    for (std::size_t at = 0; at + sampleBytes <= bytes.size(); at += sampleBytes) {
        const int index =
            media::testing::readFrameIndex(bytes.data() + at, kWidth, kHeight, kWidth);
        if (index < 0) {
            continue;  // the placeholder before the first frame
        }
        backwards += index < last ? 1 : 0;
        last = index;
        distinct.insert(index);
    }
    EXPECT_EQ(backwards, 0);
    if (kCheckRate) {
        EXPECT_GE(distinct.size(), static_cast<std::size_t>(kFrames / 2));
    }
    EXPECT_EQ(last, kFrames - 1);
}

// The preview window (and with it the cast view) may be deleted at the end
// of a cast while the session's render thread still runs: the decoder only
// reaches the view through queued calls bound to it, so nothing touches the
// deleted view, and the session carries on publishing into the exchange.
TEST(MediaFullRoadTest, ViewDeletedWhileItsSessionRuns) {
    ensureApp();
    media::MediaNotifier notifier;
    media::MediaNotifier::install(&notifier);
    media::resolutionTier.store(media::kTierSource);
    media::testing::StreamRecipe small;
    small.width = 160;
    small.height = 96;
    small.frames = 20;
    small.gop = 10;
    media::testing::StreamRecipe large = small;
    large.width = 96;
    large.height = 160;
    large.firstIndex = 20;
    const auto first = media::testing::makeStream(small);
    const auto second = media::testing::makeStream(large);
    ASSERT_TRUE(first.ok() && second.ok());
    auto view = std::make_unique<media::OzraScreenCastWidget>();
    view->setCameraWorker(nullptr);
    view->resize(160, 96);
    ReceiverStandIn standIn(ReceiverStandIn::Mode::AppleCable, first.codecId, view.get(),
                            view.get());
    ASSERT_TRUE(standIn.startStream(first));
    for (const auto& unit : first.units) {
        standIn.push(unit);
        QCoreApplication::processEvents();
    }
    QElapsedTimer timer;
    timer.start();
    while (view->framesTaken() == 0 && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_GT(view->framesTaken(), 0u);
    view.reset();
    // A new size after the view is gone: geometry and frame notices for the
    // deleted view are dropped; the render loop keeps publishing.
    for (const auto& unit : second.units) {
        standIn.push(unit);
        QCoreApplication::processEvents();
    }
    QElapsedTimer wait;
    wait.start();
    bool newSizePublished = false;
    while (!newSizePublished && wait.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        media::FrameDataGuard guard;
        newSizePublished =
            media::frameExchange().frameWidth == 96 && media::frameExchange().frameHeight == 160;
    }
    EXPECT_TRUE(newSizePublished);
    standIn.stop();
    media::MediaNotifier::install(nullptr);
}

}  // namespace
