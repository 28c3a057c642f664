// CPU per second of cast audio on the whole sound road (AAC decode, playback
// regulation, hub conversion to 48 kHz stereo, bridge to the microphone
// library), fed as fast as the bridge takes it; against ffmpeg decoding the
// same stream to 48 kHz stereo 16-bit (`ffmpeg -benchmark` user and system
// time of its process). Interleaved rounds, median.
//
// Ours is this process's user and system time over the run, less what is
// not the road's: the feeding thread counts only its time inside the
// decoder (not its waits for the bridge to drain), and the microphone
// library is a sink that only counts the pushes (bin/bench-mic-sink).
//
//   SoundCpuBench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include <stdlib.h>

#include <SDL2/SDL.h>

#include "bench/sound/SoundBenchSupport.h"
#include "bench/support/Interleaved.h"
#include "media/audio/CastAudioDecoder.h"
#include "media/mic/SourcePcmBridge.h"
#include "media/pcmhub/SourcePcmHub.h"

extern "C" {
#include <libavutil/log.h>
}

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    constexpr int kSeconds = 60;
    av_log_set_level(AV_LOG_QUIET);
    const std::string dir = bench::makeTempDir();
    const std::string aac = bench::makeAacTone(dir, kSeconds);
    const auto packets = bench::readAdtsFrames(aac);
    if (packets.empty()) {
        std::fprintf(stderr, "no test stream (ffmpeg missing?)\n");
        return 1;
    }

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return 1;
    }
    media::SourcePcmHub hub;
    media::SpeakerLevels levels;
    levels.volumePercent = 80;  // exercise the level scaling
    media::SourcePcmBridge bridge(hub, bench::benchMicLibraryPath("bench-mic-sink"));
    if (!bridge.start()) {
        std::fprintf(stderr, "bridge: %s\n", bridge.lastError().c_str());
        return 1;
    }
    while (!hub.isConsumerEnabled(media::SourcePcmConsumer::VirtualMicrophone)) {
        std::this_thread::yield();
    }
    bench::Contender ours{
        "ours",
        [&] {
            const double cpuBefore = bench::processCpuSeconds();
            const double feederBefore = bench::threadCpuSeconds();
            double decodeSeconds = 0.0;
            media::CastAudioDecoder decoder(levels, hub);
            decoder.setFeedsHub(true);
            if (!decoder.open(20000, 5000, media::CastAudioDecoder::kTypeAndroidWifi)) {
                return 0.0;
            }
            for (std::size_t i = 0; i < packets.size(); ++i) {
                while (hub.queuedBlocks(media::SourcePcmConsumer::VirtualMicrophone) > 2) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                const double decodeStart = bench::threadCpuSeconds();
                decoder.decodePacket(packets[i].data(), static_cast<int>(packets[i].size()),
                                     static_cast<std::int64_t>(i) * 1024 * 1000000 / 44100);
                decodeSeconds += bench::threadCpuSeconds() - decodeStart;
            }
            while (hub.queuedBlocks(media::SourcePcmConsumer::VirtualMicrophone) > 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            const double otherThreads = (bench::processCpuSeconds() - cpuBefore) -
                                        (bench::threadCpuSeconds() - feederBefore);
            return (otherThreads + decodeSeconds) / kSeconds * 1000.0;
        },
        {}};
    bench::Contender ffmpeg{
        "ffmpeg decode+resample",
        [&] {
            const std::string output =
                bench::runCapturingStderr("ffmpeg -hide_banner -nostats -benchmark -threads 1 -i " +
                                          aac + " -ar 48000 -ac 2 -f s16le -y /dev/null");
            std::smatch match;
            if (!std::regex_search(output, match,
                                   std::regex("utime=([0-9.]+)s stime=([0-9.]+)s"))) {
                return 0.0;
            }
            return (std::stod(match[1]) + std::stod(match[2])) / kSeconds * 1000.0;
        },
        {}};
    bench::runInterleaved({&ours, &ffmpeg}, rounds);
    bridge.stop();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::system(("rm -rf " + dir).c_str());
    std::printf(
        "sound road, %d s of audio, median of %d interleaved rounds (user + system "
        "CPU on both sides)\n",
        kSeconds, rounds);
    bench::printRatio("CPU per second of audio", ours.median(), ffmpeg.name, ffmpeg.median(), "ms");
    std::printf(
        "(ours: the decoding calls, the SDL playback thread and the bridge's thread; not the "
        "feeder's waits)\n");
    return 0;
}
