// Phone-send to published-picture latency of the Android Wi-Fi road at
// 1080p30: an in-process phone sends a 1080x1920 H.264 clip (frame index
// painted into every picture) in real time to the video server; the time
// from each record's send to the moment its picture is published in the
// frame exchange (where the cast view and the camera worker take it) is
// recorded per frame. Prints p50 and p99 against the frame interval.
//
// Usage: AndroidWifiLatencyBench [frames]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QNetworkProxy>

#include "bench/androidwifi/LatencyRoad.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/MediaNotifier.h"
#include "media/tests/support/FrameCollector.h"
#include "media/tests/support/TestStreamMaker.h"
#include "receivers/androidwifi/OzraVideoTcpServer.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    media::testing::StreamRecipe recipe;
    recipe.width = 1080;
    recipe.height = 1920;
    recipe.frames = frames;
    recipe.gop = 60;
    recipe.bitrateKbps = 8000;
    const auto stream = media::testing::makeStream(recipe);
    if (!stream.ok()) {
        std::fprintf(stderr, "libx264 is not available\n");
        return 1;
    }
    media::resolutionTier.store(media::kTierSource);
    media::MediaNotifier notifier;
    media::MediaNotifier::install(&notifier);
    bench::PublishTimes collector;
    QObject::connect(
        &notifier, &media::MediaNotifier::renderAppleVideoSig, &collector,
        [&](int w, int h) {
            collector.onAppleFrame(w, h);
            collector.note();
        },
        Qt::DirectConnection);
    receivers::setCastViewInstance(&collector, &collector);
    receivers::OzraVideoTcpServer server(nullptr, 0);

    std::map<int, Clock::time_point> sent;
    std::mutex sentMutex;
    std::thread phone([&] {
        bench::sendAndroidWifiClip(server.serverPort(), stream, 1080, 1920, sent, sentMutex);
    });
    const auto deadline = Clock::now() + std::chrono::seconds(frames / 30 + 20);
    while (Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::lock_guard<std::mutex> lock(collector.mutex);
        if (collector.published.count(frames - 1) > 0) {
            break;
        }
    }
    phone.join();
    server.closeServer();

    const bench::LatencyPercentiles p = bench::latencyPercentiles(collector, sent, sentMutex);
    if (p.count == 0) {
        std::fprintf(stderr, "no picture was published\n");
        return 1;
    }
    std::printf("frames sent %d, published %zu\n", frames, p.count);
    std::printf(
        "send -> published picture: p50 %.1f ms, p99 %.1f ms (frame interval 33.3 ms, "
        "p50/interval %.2f)\n",
        p.p50, p.p99, p.p50 / 33.333);
    media::MediaNotifier::install(nullptr);
    receivers::setCastViewInstance(nullptr, nullptr);
    return 0;
}
