// Decode + NV12 publish, frames per second, against the ffmpeg program
// decoding the same file to NV12 in the same run (interleaved rounds,
// median): once with the decoder thread setting the session decoder uses
// (kept the same on both sides) and once with ffmpeg's automatic threads.
//
// Ours: the whole session road, packets pushed into the road the source
// uses (H.264 through the cable sources' packet queue, H.265 handed to the
// decoder as the AirPlay front end does), decoded, converted to NV12 and
// published in the frame exchange, where a stand-in for the cast view takes
// every published frame at once. Only published frames count; the round
// ends when the stream's last frame (its painted index) is published.
// Before a key frame the queue is let empty, so the decode loop's rule of
// starting at the newest key frame of a batch drops nothing.
//
// Ffmpeg: `ffmpeg -benchmark ... -i clip -f rawvideo -pix_fmt nv12
// /dev/null`, its own real time (rtime: decoding, conversion and output).
//
//   taskset -c 0,1 bench_video_decode_publish [rounds] [frames]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <QLoggingCategory>
#include <QTemporaryDir>

#include "bench/support/Interleaved.h"
#include "media/decoder/DecoderThreads.h"
#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/MediaNotifier.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/ReceiverStandIn.h"
#include "media/tests/support/TestProcess.h"
#include "media/tests/support/TestStreamMaker.h"
#include "media/transformer/OzraPktTransformer.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using Clock = std::chrono::steady_clock;

// The view's side of the exchange: takes every published frame at once.
struct ViewStandIn {
    std::atomic<int> published{0};
    std::atomic<int> lastIndex{-1};
    std::atomic<std::int64_t> lastPublishNs{0};

    void take() {
        media::FrameDataGuard guard;
        auto& exchange = media::frameExchange();
        std::swap(exchange.pendingBuffer, exchange.displayedBuffer);
        exchange.displayReady = true;
        lastIndex = media::testing::readFrameIndex(exchange.displayedBuffer, exchange.frameWidth,
                                                   exchange.frameHeight, exchange.frameWidth);
        published.fetch_add(1);
        lastPublishNs = Clock::now().time_since_epoch().count();
    }
};

// Seconds ffmpeg reports for its own run (`-benchmark` rtime).
double ffmpegSeconds(const std::string& input, const std::string& threadOptions) {
    media::testing::TestProcess ffmpeg({"sh", "-c",
                                        "ffmpeg -hide_banner -nostats -benchmark " + threadOptions +
                                            " -i '" + input +
                                            "' -f rawvideo -pix_fmt nv12 -y /dev/null 2>&1"});
    ffmpeg.wait(600000);
    const std::string& out = ffmpeg.output();
    const auto at = out.find("rtime=");
    return at == std::string::npos ? 0.0 : std::atof(out.c_str() + at + 6);
}

// One pass of our road; frames per second of published frames, 0 when the
// last frame never came.
double ourFramesPerSecond(const media::testing::EncodedStream& stream, ViewStandIn& view) {
    const bool h264 = stream.codecId == AV_CODEC_ID_H264;
    view.published = 0;
    view.lastIndex = -1;
    media::testing::ReceiverStandIn standIn(h264 ? media::testing::ReceiverStandIn::Mode::AppleCable
                                                 : media::testing::ReceiverStandIn::Mode::AirPlay,
                                            stream.codecId);
    if (!standIn.startStream(stream)) {
        return 0.0;
    }
    const int last = stream.units.back().index;
    const auto start = Clock::now();
    for (const auto& unit : stream.units) {
        if (h264) {
            // A short queue, and an empty one before a key frame.
            const std::size_t limit = unit.key ? 0 : 4;
            while (standIn.transformer()->queueSizeApprox() > limit) {
                std::this_thread::yield();
            }
        }
        standIn.push(unit);
    }
    const auto deadline = start + std::chrono::seconds(120);
    while (view.lastIndex.load() != last && Clock::now() < deadline) {
        std::this_thread::yield();
    }
    const bool complete = view.lastIndex.load() == last;
    const double seconds =
        std::chrono::duration<double>(Clock::duration(view.lastPublishNs.load()) -
                                      start.time_since_epoch())
            .count();
    standIn.stop();
    return complete && seconds > 0 ? view.published.load() / seconds : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    // The render loop's notes on each session's first frame are not figures.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false"));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int frames = argc > 2 ? std::max(30, std::atoi(argv[2])) : 300;
    QTemporaryDir dir;
    media::MediaNotifier notifier;
    media::MediaNotifier::install(&notifier);
    ViewStandIn view;
    QObject::connect(
        &notifier, &media::MediaNotifier::renderAppleVideoSig, &notifier,
        [&view](int, int) { view.take(); }, Qt::DirectConnection);
    media::resolutionTier.store(media::kTierSource);

    std::printf("decode+publish, %d frames, median of %d interleaved rounds\n", frames, rounds);
    for (const char* encoder : {"libx264", "libx265"}) {
        media::testing::StreamRecipe recipe;
        recipe.encoder = encoder;
        recipe.width = 1920;
        recipe.height = 1080;
        recipe.fps = 60;
        recipe.frames = frames;
        recipe.gop = 60;
        recipe.bitrateKbps = 6000;
        std::fprintf(stderr, "encoding %d frames of 1920x1080 with %s...\n", frames, encoder);
        const auto stream = media::testing::makeStream(recipe);
        if (!stream.ok()) {
            std::printf("%s: encoder not available\n", encoder);
            continue;
        }
        const std::string sameThreads = media::ffmpegDecoderThreadOptions(stream.codecId);
        std::printf("%s: decoder threads %s (ffmpeg: %s)\n", encoder,
                    media::decoderThreadSettingText(stream.codecId).c_str(), sameThreads.c_str());
        const std::string file = dir.path().toStdString() + "/clip." +
                                 (stream.codecId == AV_CODEC_ID_H264 ? "h264" : "hevc");
        media::testing::writeElementaryStream(stream, file);
        bench::Contender ours{"ours", [&] { return ourFramesPerSecond(stream, view); }, {}};
        bench::Contender same{"ffmpeg " + sameThreads,
                              [&] {
                                  const double s = ffmpegSeconds(file, sameThreads);
                                  return s > 0 ? frames / s : 0.0;
                              },
                              {}};
        bench::Contender automatic{"ffmpeg (automatic threads)",
                                   [&] {
                                       const double s = ffmpegSeconds(file, "");
                                       return s > 0 ? frames / s : 0.0;
                                   },
                                   {}};
        bench::runInterleaved({&ours, &same, &automatic}, rounds);
        const std::string what = std::string("decode+publish 1920x1080 ") + encoder;
        bench::printRatio(what.c_str(), ours.median(), same.name, same.median(), "frames/s");
        bench::printRatio(what.c_str(), ours.median(), automatic.name, automatic.median(),
                          "frames/s");
    }
    media::MediaNotifier::install(nullptr);
    return 0;
}
