// Push-to-camera latency, p50 and p99: from the receiver's push of an access
// unit to the camera library's return from SendFrameNV12 for that picture,
// through transformer, decoder, frame exchange, cast view and camera worker,
// at 30 fps and 1080x1920. With the real camera library when it is beside
// the program (its own registry and namespace under a temporary folder).
//
//   bench_video_push_latency [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "media/camera/CameraLibrary.h"
#include "media/camera/CameraLibraryBinding.h"
#include "media/camera/VirtualCameraFrameWorker.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/MediaNotifier.h"
#include "media/session/SessionFlags.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/ReceiverStandIn.h"
#include "media/tests/support/TestStreamMaker.h"

namespace {
using Clock = std::chrono::steady_clock;
std::mutex mutex;
std::vector<Clock::time_point> pushedAt;  // by frame index; guarded by mutex
std::vector<double> latencyMs;            // guarded by mutex
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 150;
    constexpr int w = 1080;
    constexpr int h = 1920;
    QTemporaryDir dir;
    qputenv("OZRA_REGISTRY_DIR", (dir.path() + "/registry").toUtf8());
    qputenv("OZRA_IPC_NAMESPACE", QByteArray("bench") + QByteArray::number(::getpid()));
    const bool library = media::loadmorvanedll() == 0 && media::Morvane_InitVcam() == 0;
    media::Morvane_setVcamOn(true);

    media::testing::StreamRecipe recipe;
    recipe.width = w;
    recipe.height = h;
    recipe.frames = frames;
    recipe.gop = 60;
    recipe.bitrateKbps = 6000;
    std::fprintf(stderr, "encoding %d frames of %dx%d...\n", frames, w, h);
    const auto stream = media::testing::makeStream(recipe);
    if (!stream.ok()) {
        return 1;
    }
    pushedAt.resize(static_cast<std::size_t>(frames));

    media::MediaNotifier notifier;
    media::MediaNotifier::install(&notifier);
    media::resolutionTier.store(media::kTierSource);
    media::virtualCameraEnabled.store(true);
    media::OzraScreenCastWidget view;
    view.resize(540, 960);
    auto output = media::CameraFrameOutput::library();
    auto send = output.sendFrameNv12;
    output.sendFrameNv12 = [send, library](const std::uint8_t* d, int fw, int fh, int stride) {
        const std::uint32_t result = library ? send(d, fw, fh, stride) : 0u;
        const auto now = Clock::now();
        const int index = media::testing::readFrameIndex(d, fw, fh, fw);
        std::lock_guard<std::mutex> lock(mutex);
        if (index >= 0 && static_cast<std::size_t>(index) < pushedAt.size()) {
            latencyMs.push_back(
                std::chrono::duration<double, std::milli>(now - pushedAt[index]).count());
        }
        return result;
    };
    if (!library) {
        output.setOutputFormat = [](int, int, int) { return 0u; };
    }
    auto worker = std::make_unique<media::VirtualCameraFrameWorker>(output);
    worker->start();
    view.setCameraWorker(std::move(worker));

    media::testing::ReceiverStandIn standIn(media::testing::ReceiverStandIn::Mode::AndroidWifi,
                                            stream.codecId, &view, &view);
    standIn.startStream(stream);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < frames; ++i) {
        while (clock.elapsed() < static_cast<qint64>(i) * 1000 / 30) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            pushedAt[static_cast<std::size_t>(i)] = Clock::now();
        }
        standIn.push(stream.units[static_cast<std::size_t>(i)]);
    }
    const qint64 end = clock.elapsed() + 500;
    while (clock.elapsed() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    standIn.stop();
    media::MediaNotifier::install(nullptr);
    std::vector<double> sorted;
    {
        std::lock_guard<std::mutex> lock(mutex);
        sorted = latencyMs;
    }
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double p) {
        return sorted.empty() ? 0.0
                              : sorted[std::min(sorted.size() - 1,
                                                static_cast<std::size_t>(p * sorted.size()))];
    };
    std::printf(
        "push-to-camera latency at 30 fps, %dx%d (%s): p50 %.1f ms, p99 %.1f ms, "
        "%zu of %d frames reached the camera\n",
        w, h, library ? "real camera library" : "camera library not found", pct(0.50), pct(0.99),
        sorted.size(), frames);
    return 0;
}
