// How many decoder threads, of which kind: 1080x1920 H.264 and H.265 at
// 60 frames a second, decoded by the session decoder's codec context (as
// OzraVideoDecoder opens it) with each thread setting:
//   - frames per second, as fast as packets can be sent, and the process's
//     CPU time a frame (which a loaded machine disturbs less than the
//     wall clock), each with the ratio to one thread (the peer: the same
//     decoder with one thread, same run);
//   - latency at the phone's pace (one packet every 16.7 ms): from the
//     packet's send to its frame coming out, p50 and p99, and how many
//     later packets the decoder needed before it gave the frame back
//     (frame threads hold frames; slice threads do not).
// Interleaved rounds, medians. Run it on the cores the goal names:
//
//   taskset -c 0,1 bench_video_decoder_threads [rounds] [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "bench/support/Interleaved.h"
#include "media/decoder/OzraVideoDecoder.h"
#include "media/tests/support/TestStreamMaker.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using Clock = std::chrono::steady_clock;

struct Setting {
    const char* name;
    int threads;  // -1: as OzraVideoDecoder opens it
    int type;     // FF_THREAD_SLICE, FF_THREAD_FRAME or both
    bool lowDelay;
};

// One pass over the stream; `paced` sends one packet per 1/fps.
struct Pass {
    double framesPerSecond = 0;
    double cpuMsPerFrame = 0;  // this process's user + system time
    std::vector<double> latencyMs;
    int framesHeld = 0;  // most later packets sent before a frame came out
    int frames = 0;
};

double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

Pass decodePass(const media::testing::EncodedStream& stream, const Setting& setting, bool paced,
                int fps) {
    Pass pass;
    media::OzraVideoDecoder decoder;
    if (!decoder.openDecoder(stream.codecId)) {
        return pass;
    }
    AVCodecContext* context = decoder.codecContext();
    if (setting.threads >= 0) {
        context->thread_count = setting.threads;
        context->thread_type = setting.type;
        if (setting.lowDelay) {
            context->flags |= AV_CODEC_FLAG_LOW_DELAY;
        } else {
            context->flags &= ~AV_CODEC_FLAG_LOW_DELAY;
        }
    }
    if (!decoder.openCodec()) {
        return pass;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<Clock::time_point> sentAt(stream.units.size());
    int sent = 0;
    auto receive = [&] {
        while (avcodec_receive_frame(context, frame) == 0) {
            const auto now = Clock::now();
            const auto index = static_cast<std::size_t>(frame->pts);
            if (index < sentAt.size()) {
                pass.latencyMs.push_back(
                    std::chrono::duration<double, std::milli>(now - sentAt[index]).count());
                pass.framesHeld = std::max(pass.framesHeld, sent - 1 - static_cast<int>(index));
            }
            ++pass.frames;
            av_frame_unref(frame);
        }
    };
    const auto start = Clock::now();
    const double cpuStart = processCpuMs();
    for (std::size_t i = 0; i < stream.units.size(); ++i) {
        if (paced) {
            std::this_thread::sleep_until(
                start + std::chrono::microseconds(static_cast<std::int64_t>(i) * 1000000 / fps));
        }
        const auto& unit = stream.units[i];
        av_new_packet(packet, static_cast<int>(unit.bytes.size()));
        std::copy(unit.bytes.begin(), unit.bytes.end(), packet->data);
        packet->pts = static_cast<std::int64_t>(i);
        packet->dts = packet->pts;
        sentAt[i] = Clock::now();
        ++sent;
        while (avcodec_send_packet(context, packet) == AVERROR(EAGAIN)) {
            receive();
        }
        av_packet_unref(packet);
        receive();
    }
    avcodec_send_packet(context, nullptr);
    receive();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    pass.framesPerSecond = seconds > 0 ? pass.frames / seconds : 0;
    pass.cpuMsPerFrame = pass.frames > 0 ? (processCpuMs() - cpuStart) / pass.frames : 0;
    av_frame_free(&frame);
    av_packet_free(&packet);
    return pass;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int frames = argc > 2 ? std::max(30, std::atoi(argv[2])) : 180;
    constexpr int kFps = 60;
    const Setting settings[] = {
        {"as the session decoder opens it", -1, 0, true},
        {"1 thread", 1, FF_THREAD_SLICE, true},
        {"2 slice threads", 2, FF_THREAD_SLICE, true},
        {"auto slice threads", 0, FF_THREAD_SLICE, true},
        {"2 frame threads", 2, FF_THREAD_FRAME, false},
        {"auto frame+slice threads", 0, FF_THREAD_FRAME | FF_THREAD_SLICE, false},
    };
    struct Stream {
        const char* name;
        media::testing::StreamRecipe recipe;
    };
    std::vector<Stream> streams;
    for (const char* encoder : {"libx264", "libx265"}) {
        media::testing::StreamRecipe recipe;
        recipe.encoder = encoder;
        recipe.width = 1080;
        recipe.height = 1920;
        recipe.fps = kFps;
        recipe.frames = frames;
        recipe.gop = 120;
        recipe.bitrateKbps = 8000;
        streams.push_back({encoder, recipe});
    }
    // Phone encoders may cut a picture into slices; slice threads need them
    // in H.264 (H.265 has wavefronts as well).
    media::testing::StreamRecipe sliced = streams.front().recipe;
    sliced.slices = 4;
    streams.push_back({"libx264, 4 slices", sliced});

    std::printf(
        "decoder threads, 1080x1920 at %d fps, %d frames, %u processors available, "
        "median of %d interleaved rounds\n",
        kFps, frames, std::thread::hardware_concurrency(), rounds);
    for (const Stream& s : streams) {
        std::fprintf(stderr, "encoding %s...\n", s.name);
        const auto stream = media::testing::makeStream(s.recipe);
        if (!stream.ok()) {
            std::printf("%s: encoder not available\n", s.name);
            continue;
        }
        struct Result {
            bench::Contender throughput;
            std::vector<double> cpuMsPerFrame;
            std::vector<double> latency;
            int held = 0;
        };
        std::vector<Result> results;
        for (const Setting& setting : settings) {
            results.push_back({{setting.name, {}, {}}, {}, {}, 0});
        }
        for (std::size_t i = 0; i < results.size(); ++i) {
            Result& r = results[i];
            const Setting& setting = settings[i];
            r.throughput.round = [&stream, &r, setting] {
                const Pass fast = decodePass(stream, setting, false, kFps);
                const Pass paced = decodePass(stream, setting, true, kFps);
                r.latency.insert(r.latency.end(), paced.latencyMs.begin(), paced.latencyMs.end());
                r.held = std::max(r.held, paced.framesHeld);
                r.cpuMsPerFrame.push_back(fast.cpuMsPerFrame);
                return fast.framesPerSecond;
            };
        }
        std::vector<bench::Contender*> contenders;
        for (Result& r : results) {
            contenders.push_back(&r.throughput);
        }
        bench::runInterleaved(contenders, rounds);
        const double oneThread = results[1].throughput.median();
        const double oneThreadCpu = bench::median(results[1].cpuMsPerFrame);
        std::printf("%s:\n", s.name);
        for (const Result& r : results) {
            const double cpu = bench::median(r.cpuMsPerFrame);
            std::printf(
                "  %-32s %7.1f frames/s (ratio to 1 thread %.2f), CPU %.2f ms a frame (ratio "
                "%.2f); at %d fps: latency p50 %.1f ms, p99 %.1f ms, frames held %d\n",
                r.throughput.name.c_str(), r.throughput.median(),
                oneThread > 0 ? r.throughput.median() / oneThread : 0.0, cpu,
                oneThreadCpu > 0 ? cpu / oneThreadCpu : 0.0, kFps,
                bench::percentile(r.latency, 0.5), bench::percentile(r.latency, 0.99), r.held);
        }
        std::fflush(stdout);
    }
    return 0;
}
