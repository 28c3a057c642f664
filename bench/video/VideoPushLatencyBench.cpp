// Push-to-camera latency, p50 and p99, at 30 fps and 1080x1920: from the
// receiver's push of an access unit to the camera library's return from
// SendFrameNV12 for that picture, through packet queue, decoder, render
// loop, frame exchange, cast view and camera worker (with the real camera
// library when it is beside the program, under a temporary registry and
// namespace). The first frames of each session (its start) are left out.
//
// Peer, measured the same way in interleaved rounds: FFmpeg's libraries
// doing the same job on one thread with nothing between the steps: the
// packet sent to a decoder with the same thread setting, the frame
// converted to NV12 (libswscale) and published with SendFrameNV12 (or
// copied twice when the library is missing).
//
//   taskset -c 0,1 bench_video_push_latency [rounds] [frames per round]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>

#include "bench/support/Interleaved.h"
#include "media/camera/CameraLibrary.h"
#include "media/camera/CameraLibraryBinding.h"
#include "media/camera/VirtualCameraFrameWorker.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/decoder/OzraVideoDecoder.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/MediaNotifier.h"
#include "media/session/SessionFlags.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/ReceiverStandIn.h"
#include "media/tests/support/TestStreamMaker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kFps = 30;

// The first frames of a session carry its start (geometry, window sizing,
// the first buffers): they are left out on both sides.
constexpr int kWarmUpFrames = 3;

// Push times by frame index and the latencies measured from them.
struct Timings {
    std::mutex mutex;
    std::vector<Clock::time_point> pushedAt;  // guarded by mutex
    std::vector<double> roundMs;              // guarded by mutex

    void reset(std::size_t frames) {
        std::lock_guard<std::mutex> lock(mutex);
        pushedAt.assign(frames, Clock::time_point{});
        roundMs.clear();
    }
    void pushed(int index) {
        std::lock_guard<std::mutex> lock(mutex);
        pushedAt[static_cast<std::size_t>(index)] = Clock::now();
    }
    void arrived(int index) {
        const auto now = Clock::now();
        std::lock_guard<std::mutex> lock(mutex);
        if (index >= kWarmUpFrames && static_cast<std::size_t>(index) < pushedAt.size() &&
            pushedAt[static_cast<std::size_t>(index)] != Clock::time_point{}) {
            roundMs.push_back(std::chrono::duration<double, std::milli>(
                                  now - pushedAt[static_cast<std::size_t>(index)])
                                  .count());
        }
    }
    std::vector<double> takeRound() {
        std::lock_guard<std::mutex> lock(mutex);
        return roundMs;
    }
};

// Waits, serving the GUI thread's events, until `time`.
void serveEventsUntil(Clock::time_point time) {
    while (Clock::now() < time) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::yield();
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    av_log_set_level(AV_LOG_QUIET);  // parameter sets alone decode to "no frame"
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int frames = argc > 2 ? std::max(10, std::atoi(argv[2])) : 60;
    QTemporaryDir dir;
    qputenv("OZRA_REGISTRY_DIR", (dir.path() + "/registry").toUtf8());
    qputenv("OZRA_IPC_NAMESPACE", QByteArray("bench") + QByteArray::number(::getpid()));
    const bool library = media::loadmorvanedll() == 0 && media::Morvane_InitVcam() == 0;
    media::Morvane_setVcamOn(true);

    media::testing::StreamRecipe recipe;
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.frames = frames;
    recipe.fps = kFps;
    recipe.gop = 60;
    recipe.bitrateKbps = 6000;
    std::fprintf(stderr, "encoding %d frames of %dx%d...\n", frames, kWidth, kHeight);
    const auto stream = media::testing::makeStream(recipe);
    if (!stream.ok()) {
        return 1;
    }
    Timings timings;

    media::MediaNotifier notifier;
    media::MediaNotifier::install(&notifier);
    media::resolutionTier.store(media::kTierSource);
    media::virtualCameraEnabled.store(true);
    media::OzraScreenCastWidget view;
    view.resize(540, 960);
    view.show();
    std::vector<std::uint8_t> slotCopies(static_cast<std::size_t>(kWidth) * kHeight * 3);
    // Without the library the send is the two slot copies it would make.
    auto sendOrCopy = [&](const std::uint8_t* d, int fw, int fh, int stride) -> std::uint32_t {
        if (library) {
            return media::Morvane_SendFrameNV12(d, fw, fh, stride);
        }
        const std::size_t bytes = static_cast<std::size_t>(fw) * fh * 3 / 2;
        std::memcpy(slotCopies.data(), d, bytes);
        std::memcpy(slotCopies.data() + bytes, d, bytes);
        return 0u;
    };
    media::CameraFrameOutput output = media::CameraFrameOutput::library();
    output.sendFrameNv12 = [&](const std::uint8_t* d, int fw, int fh, int stride) {
        const std::uint32_t result = sendOrCopy(d, fw, fh, stride);
        timings.arrived(media::testing::readFrameIndex(d, fw, fh, stride));
        return result;
    };
    if (!library) {
        output.setOutputFormat = [](int, int, int) { return 0u; };
    }
    auto worker = std::make_unique<media::VirtualCameraFrameWorker>(output);
    worker->start();
    view.setCameraWorker(std::move(worker));

    std::vector<double> oursAll;
    bench::Contender ours{
        "ours",
        [&] {
            timings.reset(static_cast<std::size_t>(frames));
            media::testing::ReceiverStandIn standIn(
                media::testing::ReceiverStandIn::Mode::AndroidWifi, stream.codecId, &view, &view);
            standIn.startStream(stream);
            const auto start = Clock::now();
            for (int i = 0; i < frames; ++i) {
                serveEventsUntil(start + std::chrono::microseconds(i * 1000000LL / kFps));
                timings.pushed(i);
                standIn.push(stream.units[static_cast<std::size_t>(i)]);
            }
            serveEventsUntil(Clock::now() + std::chrono::milliseconds(300));
            standIn.stop();
            const std::vector<double> round = timings.takeRound();
            oursAll.insert(oursAll.end(), round.begin(), round.end());
            return bench::median(round);
        },
        {}};

    std::vector<double> peerAll;
    std::vector<std::uint8_t> nv12(static_cast<std::size_t>(kWidth) * kHeight * 3 / 2);
    bench::Contender peer{
        "ffmpeg libraries on one thread",
        [&] {
            timings.reset(static_cast<std::size_t>(frames));
            media::OzraVideoDecoder decoder;  // for its codec context's setting
            if (!decoder.openDecoder(stream.codecId) || !decoder.openCodec()) {
                return 0.0;
            }
            AVCodecContext* context = decoder.codecContext();
            AVPacket* packet = av_packet_alloc();
            AVFrame* frame = av_frame_alloc();
            SwsContext* sws = nullptr;
            const auto start = Clock::now();
            for (int i = 0; i < frames; ++i) {
                serveEventsUntil(start + std::chrono::microseconds(i * 1000000LL / kFps));
                timings.pushed(i);
                const auto& unit = stream.units[static_cast<std::size_t>(i)];
                av_new_packet(packet, static_cast<int>(unit.bytes.size()));
                std::memcpy(packet->data, unit.bytes.data(), unit.bytes.size());
                avcodec_send_packet(context, packet);
                av_packet_unref(packet);
                while (avcodec_receive_frame(context, frame) == 0) {
                    sws = sws_getCachedContext(sws, frame->width, frame->height,
                                               static_cast<AVPixelFormat>(frame->format),
                                               frame->width, frame->height, AV_PIX_FMT_NV12,
                                               SWS_BILINEAR, nullptr, nullptr, nullptr);
                    std::uint8_t* dst[] = {
                        nv12.data(), nv12.data() + static_cast<std::size_t>(kWidth) * kHeight};
                    const int dstStride[] = {kWidth, kWidth};
                    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
                    sendOrCopy(nv12.data(), kWidth, kHeight, kWidth);
                    timings.arrived(
                        media::testing::readFrameIndex(nv12.data(), kWidth, kHeight, kWidth));
                    av_frame_unref(frame);
                }
            }
            sws_freeContext(sws);
            av_frame_free(&frame);
            av_packet_free(&packet);
            const std::vector<double> round = timings.takeRound();
            peerAll.insert(peerAll.end(), round.begin(), round.end());
            return bench::median(round);
        },
        {}};
    if (library) {
        media::Morvane_SetOutputFormat(kWidth, kHeight, 1);
    }
    bench::runInterleaved({&ours, &peer}, rounds);
    media::MediaNotifier::install(nullptr);
    std::printf(
        "push-to-camera latency at %d fps, %dx%d (%s), %zu of %d frames reached the "
        "camera (the first %d of each session left out), %d interleaved rounds:\n",
        kFps, kWidth, kHeight, library ? "real camera library" : "camera library not found",
        oursAll.size(), (frames - kWarmUpFrames) * rounds, kWarmUpFrames, rounds);
    bench::printRatio("p50", bench::percentile(oursAll, 0.5), peer.name,
                      bench::percentile(peerAll, 0.5), "ms");
    bench::printRatio("p99", bench::percentile(oursAll, 0.99), peer.name,
                      bench::percentile(peerAll, 0.99), "ms");
    return 0;
}
