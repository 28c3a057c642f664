// The render thread's side of the live stream, at 1080x2340 with a device
// encoder running (Apple Wi-Fi member, source-shaped canvas 886x1920):
// - the time of each media::submitLiveStreamFrame call (the render loop's
//   hand-off) against the bare cost of taking and dropping a reference to
//   the same picture (av_frame_clone + av_frame_free), measured side by side
//   on the same thread; goal: p99 below 0.5 ms, never blocking;
// - the time from a picture's hand-off to the moment the packet that shows
//   it is queued for the publisher, against the same through the
//   local-media path (zero-latency tuning, no B-frames) in the same run.
// Pictures are handed off at a phone's jittery 30 fps (22 to 44 ms apart).
//
//   LiveStreamSubmitBench [seconds per path]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "livestream/encoders/FrameSinkRegistration.h"
#include "livestream/encoders/device/DeviceRtmpVideoEncoder.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoEncoder.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoSource.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "media/session/LiveStreamFrameSinks.h"
#include "media/tests/support/FrameIndexPattern.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using Clock = std::chrono::steady_clock;
using livestream::testing::FramePtr;
constexpr int kWidth = 1080;
constexpr int kHeight = 2340;
constexpr int kDistinct = 60;  // two seconds of distinct pictures

double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

// Reads the encoder's queue, decodes each packet and notes, per painted
// index, when the packet that first showed it was queued (seen).
class PacketWatcher {
public:
    template <typename Encoder>
    void run(Encoder& encoder, int indexX, int indexWidth, std::atomic<bool>& stop) {
        AVCodecParameters* parameters = avcodec_parameters_alloc();
        while (!stop.load() && !encoder.copyCodecParameters(parameters)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
        AVCodecContext* codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, parameters);
        avcodec_parameters_free(&parameters);
        avcodec_open2(codec, decoder, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        std::map<std::int64_t, Clock::time_point> arrival;
        std::uint64_t after = 0;
        while (!stop.load()) {
            std::shared_ptr<typename Encoder::Packet> record;
            if (!encoder.waitForPacket(after, &record, 10)) {
                continue;
            }
            after = record->sequence;
            arrival[record->pts] = Clock::now();
            av_new_packet(packet, static_cast<int>(record->data->size()));
            std::memcpy(packet->data, record->data->data(), record->data->size());
            packet->pts = record->pts;
            packet->dts = record->dts;
            avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
            while (avcodec_receive_frame(codec, frame) >= 0) {
                const int index = media::testing::readFrameIndex(
                    frame->data[0] + indexX, indexWidth, frame->height, frame->linesize[0]);
                const auto at = arrival.find(frame->pts);
                if (index >= 0 && at != arrival.end()) {
                    std::lock_guard<std::mutex> lock(mutex);
                    shown.emplace_back(index, at->second);
                }
                av_frame_unref(frame);
            }
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }

    std::mutex mutex;
    std::vector<std::pair<int, Clock::time_point>> shown;
};

struct PathFigures {
    std::vector<double> submitMs;
    std::vector<double> cloneMs;
    std::vector<double> latencyMs;
};

// Hands off pictures for `seconds` through `submit`, watching `encoder`.
template <typename Encoder, typename Submit>
PathFigures runPath(Encoder& encoder, Submit submit, const std::vector<FramePtr>& pictures,
                    int seconds, int indexX, int indexWidth) {
    PathFigures figures;
    PacketWatcher watcher;
    std::atomic<bool> stop{false};
    std::thread watching([&] { watcher.run(encoder, indexX, indexWidth, stop); });
    std::vector<std::pair<int, Clock::time_point>> handedOff;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> gapMs(22, 44);
    auto next = Clock::now();
    const auto end = next + std::chrono::seconds(seconds);
    for (int k = 0; Clock::now() < end; ++k) {
        std::this_thread::sleep_until(next);
        const AVFrame* picture = pictures[static_cast<std::size_t>(k % kDistinct)].get();
        const auto before = Clock::now();
        submit(picture);
        const auto after = Clock::now();
        AVFrame* clone = av_frame_clone(picture);
        av_frame_free(&clone);
        const auto cloned = Clock::now();
        figures.submitMs.push_back(
            std::chrono::duration<double, std::milli>(after - before).count());
        figures.cloneMs.push_back(
            std::chrono::duration<double, std::milli>(cloned - after).count());
        handedOff.emplace_back(k % kDistinct, before);
        next += std::chrono::milliseconds(gapMs(random));
    }
    // The last pictures leave the codec within a second or two.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    stop.store(true);
    watching.join();
    // Each hand-off against the first time its index was shown after it
    // (pictures replaced before the source converted them never show).
    std::lock_guard<std::mutex> lock(watcher.mutex);
    for (const auto& [index, when] : handedOff) {
        for (const auto& [shownIndex, shownAt] : watcher.shown) {
            if (shownIndex == index && shownAt >= when) {
                const double ms = std::chrono::duration<double, std::milli>(shownAt - when).count();
                if (ms < 1900.0) {
                    figures.latencyMs.push_back(ms);
                }
                break;
            }
        }
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    std::vector<FramePtr> pictures;
    for (int i = 0; i < kDistinct; ++i) {
        pictures.push_back(livestream::testing::makePicture(kWidth, kHeight, i));
    }
    livestream::installLiveStreamFrameSinks();

    using Source = livestream::AppleWifiRtmpVideoSource;
    using Encoder = livestream::AppleWifiRtmpVideoEncoder;
    const TeskarStream::VideoEncodingParameters settings;
    Source::instance().start(settings, 1, false, nullptr);
    Encoder::instance().start(settings, 1, nullptr);
    const PathFigures device = runPath(
        Encoder::instance(),
        [](const AVFrame* f) {
            media::submitLiveStreamFrame(receivers::CastSourceKind::AppleWifi, f);
        },
        pictures, seconds, 0, 886);
    const auto counters = Source::instance().counters();
    Encoder::instance().stop();
    Source::instance().stop();

    livestream::LocalMediaRtmpVideoSource::instance().start(1080, 1920);
    livestream::LocalMediaRtmpVideoEncoder::instance().start(false);
    const PathFigures local = runPath(
        livestream::LocalMediaRtmpVideoEncoder::instance(),
        [](const AVFrame* f) { media::submitLocalMediaLiveStreamFrame(f, 0.0); }, pictures, seconds,
        96, 886);
    livestream::LocalMediaRtmpVideoEncoder::instance().stop();
    livestream::LocalMediaRtmpVideoSource::instance().stop();
    livestream::removeLiveStreamFrameSinks();

    std::printf(
        "render-thread hand-off at 1080x2340 with the Apple Wi-Fi encoder running, %zu "
        "hand-offs (%llu taken, %llu replaced before conversion)\n",
        device.submitMs.size(), static_cast<unsigned long long>(counters.submitted),
        static_cast<unsigned long long>(counters.superseded));
    std::printf("ours (submitLiveStreamFrame): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                percentile(device.submitMs, 0.5), percentile(device.submitMs, 0.99),
                percentile(device.submitMs, 1.0));
    std::printf("bare reference (clone + free): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                percentile(device.cloneMs, 0.5), percentile(device.cloneMs, 0.99),
                percentile(device.cloneMs, 1.0));
    std::printf("ratio p99: %.2fx (goal: p99 below 0.5 ms)\n",
                percentile(device.cloneMs, 0.99) > 0
                    ? percentile(device.submitMs, 0.99) / percentile(device.cloneMs, 0.99)
                    : 0.0);
    std::printf(
        "hand-off to queued packet, device (veryfast, 2 B-frames, look-ahead): p50 %.0f ms, "
        "p99 %.0f ms (%zu pictures)\n",
        percentile(device.latencyMs, 0.5), percentile(device.latencyMs, 0.99),
        device.latencyMs.size());
    std::printf(
        "hand-off to queued packet, local media (zero latency): p50 %.0f ms, p99 %.0f ms "
        "(%zu pictures)\n",
        percentile(local.latencyMs, 0.5), percentile(local.latencyMs, 0.99),
        local.latencyMs.size());
    std::printf("ratio p50: %.2fx\n",
                percentile(local.latencyMs, 0.5) > 0
                    ? percentile(device.latencyMs, 0.5) / percentile(local.latencyMs, 0.5)
                    : 0.0);
    return 0;
}
