// Decode + NV12 publish frames per second at 1080p, against the ffmpeg
// program decoding the same file to NV12 with the same decoder thread count
// (one), in the same run. Goal: at least 0.9x.
//
//   bench_video_decode_publish [frames]
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/MediaNotifier.h"
#include "media/tests/support/ReceiverStandIn.h"
#include "media/tests/support/TestProcess.h"
#include "media/tests/support/TestStreamMaker.h"
#include "media/transformer/OzraPktTransformer.h"

namespace {

// Takes every published frame at once (the view's side of the exchange).
std::atomic<int> published{0};

void takeFrame() {
    media::FrameDataGuard guard;
    auto& exchange = media::frameExchange();
    std::swap(exchange.pendingBuffer, exchange.displayedBuffer);
    exchange.displayReady = true;
    published.fetch_add(1);
}

double ffmpegFramesPerSecond(const std::string& input, int frames) {
    // ffmpeg -benchmark prints "bench: utime=... stime=... rtime=...s".
    media::testing::TestProcess ffmpeg({"sh", "-c",
                                        "ffmpeg -hide_banner -benchmark -threads 1 -i '" + input +
                                            "' -f rawvideo -pix_fmt nv12 -y /dev/null 2>&1"});
    ffmpeg.wait(600000);
    const std::string& out = ffmpeg.output();
    const auto at = out.find("rtime=");
    if (at == std::string::npos) {
        return 0.0;
    }
    const double seconds = std::atof(out.c_str() + at + 6);
    return seconds > 0 ? frames / seconds : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 240;
    media::testing::StreamRecipe recipe;
    recipe.width = 1920;
    recipe.height = 1080;
    recipe.frames = frames;
    recipe.gop = 60;
    recipe.bitrateKbps = 6000;
    std::fprintf(stderr, "encoding %d frames of 1920x1080...\n", frames);
    const auto stream = media::testing::makeStream(recipe);
    if (!stream.ok()) {
        std::fprintf(stderr, "libx264 is not available\n");
        return 1;
    }
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/bench.h264";
    media::testing::writeElementaryStream(stream, file);

    media::MediaNotifier notifier;
    media::MediaNotifier::install(&notifier);
    QObject::connect(
        &notifier, &media::MediaNotifier::renderAppleVideoSig, &notifier,
        [](int, int) { takeFrame(); }, Qt::DirectConnection);
    media::resolutionTier.store(media::kTierSource);

    media::testing::ReceiverStandIn standIn(media::testing::ReceiverStandIn::Mode::AppleCable,
                                            stream.codecId);
    standIn.startStream(stream);
    QElapsedTimer timer;
    timer.start();
    for (const auto& unit : stream.units) {
        // Keep a short queue so nothing is dropped by the budget.
        while (standIn.transformer()->queueSizeApprox() > 4) {
            std::this_thread::yield();
        }
        standIn.push(unit);
    }
    const auto stats = [&] {
        while (standIn.stats().decoded < static_cast<std::uint64_t>(frames) &&
               timer.elapsed() < 600000) {
            std::this_thread::yield();
        }
        return standIn.stats();
    }();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    standIn.stop();
    media::MediaNotifier::install(nullptr);

    const double ours = static_cast<double>(stats.decoded) / seconds;
    const double reference = ffmpegFramesPerSecond(file, frames);
    std::printf("decode+publish 1080p: %.1f frames/s (decoded %llu, published %d, dropped %llu)\n",
                ours, static_cast<unsigned long long>(stats.decoded), published.load(),
                static_cast<unsigned long long>(stats.dropped));
    std::printf("ffmpeg -threads 1 to nv12: %.1f frames/s\n", reference);
    std::printf("ratio: %.2fx (goal >= 0.90x)\n", reference > 0 ? ours / reference : 0.0);
    return 0;
}
