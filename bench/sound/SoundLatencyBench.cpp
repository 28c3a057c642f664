// Decode-to-microphone-library latency of the cast sound: AAC packets arrive
// at the phone's pace (one 1024-frame packet every 23.2 ms) and are decoded
// into the PCM hub; the bridge carries each 20 ms block to the microphone
// library. For every packet that completes a hub block, the latency is the
// time from the start of its decode call to the library's receipt of that
// block. The reference is the hub block length itself (20 ms), the smallest
// latency the block-wise road could have.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <stdlib.h>

#include <SDL2/SDL.h>

#include "bench/sound/SoundBenchSupport.h"
#include "media/audio/CastAudioDecoder.h"
#include "media/mic/SourcePcmBridge.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "platform/dl/DynamicLibrary.h"

extern "C" {
#include <libavutil/log.h>
}

int main() {
    using Clock = std::chrono::steady_clock;
    av_log_set_level(AV_LOG_QUIET);
    const std::string dir = bench::makeTempDir();
    const std::string aac = bench::makeAacTone(dir, 10);
    const auto packets = bench::readAdtsFrames(aac);
    std::system(("rm -rf " + dir).c_str());
    if (packets.empty()) {
        std::fprintf(stderr, "no test stream (ffmpeg missing?)\n");
        return 1;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "SDL audio: %s\n", SDL_GetError());
        return 1;
    }
    auto library = platform::DynamicLibrary::load(bench::benchMicLibraryPath()).library;
    if (!library) {
        std::fprintf(stderr, "bench microphone library missing\n");
        return 1;
    }
    auto pushTimes = library->function<int (*)(long long*, int)>("micRecorderPushTimes");

    media::SourcePcmHub hub;
    media::SpeakerLevels levels;
    levels.volumePercent = 100;
    media::SourcePcmBridge bridge(hub, bench::benchMicLibraryPath());
    if (!bridge.start()) {
        std::fprintf(stderr, "bridge: %s\n", bridge.lastError().c_str());
        return 1;
    }
    while (!hub.isConsumerEnabled(media::SourcePcmConsumer::VirtualMicrophone)) {
        std::this_thread::yield();
    }
    struct Sample {
        Clock::time_point decodeStart;
        std::uint64_t blockIndex;  // last hub block completed by this packet
    };
    std::vector<Sample> samples;
    {
        media::CastAudioDecoder decoder(levels, hub);
        decoder.setFeedsHub(true);
        if (!decoder.open(20000, 5000, media::CastAudioDecoder::kTypeAndroidWifi)) {
            return 1;
        }
        const auto period = std::chrono::microseconds(1024LL * 1000000 / 44100);
        auto next = Clock::now();
        for (std::size_t i = 0; i < packets.size(); ++i) {
            std::this_thread::sleep_until(next);
            next += period;
            const std::uint64_t before = decoder.hubBlocksWritten();
            const auto start = Clock::now();
            decoder.decodePacket(packets[i].data(), static_cast<int>(packets[i].size()),
                                 static_cast<std::int64_t>(i) * 1024 * 1000000 / 44100);
            const std::uint64_t after = decoder.hubBlocksWritten();
            if (after > before) {
                samples.push_back({start, after - 1});
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    bridge.stop();
    std::vector<long long> arrivals(static_cast<std::size_t>(pushTimes(nullptr, 0)));
    pushTimes(arrivals.data(), static_cast<int>(arrivals.size()));

    std::vector<double> latenciesMs;
    for (const Sample& s : samples) {
        if (s.blockIndex >= arrivals.size()) {
            continue;
        }
        const auto startNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(s.decodeStart.time_since_epoch())
                .count();
        latenciesMs.push_back(static_cast<double>(arrivals[s.blockIndex] - startNs) / 1e6);
    }
    if (latenciesMs.empty()) {
        std::fprintf(stderr, "no block reached the library\n");
        return 1;
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    const double p50 = latenciesMs[latenciesMs.size() / 2];
    const double p99 = latenciesMs[std::min(latenciesMs.size() - 1, latenciesMs.size() * 99 / 100)];
    const double reference = 20.0;
    std::printf("decode-to-microphone-library latency over %zu blocks\n", latenciesMs.size());
    std::printf("p50 %.3f ms, p99 %.3f ms\n", p50, p99);
    std::printf("reference (one hub block, 20 ms): p50/ref %.3f, p99/ref %.3f\n", p50 / reference,
                p99 / reference);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
}
