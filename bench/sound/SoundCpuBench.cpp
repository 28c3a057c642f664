// CPU per second of cast audio on the whole sound road (AAC decode, playback
// regulation, hub conversion to 48 kHz stereo, bridge to the microphone
// library), fed as fast as the bridge takes it, against ffmpeg decoding the
// same stream to 48 kHz stereo 16-bit (`ffmpeg -benchmark`, user time).
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

#include <stdlib.h>

#include <SDL2/SDL.h>

#include "bench/sound/SoundBenchSupport.h"
#include "media/audio/CastAudioDecoder.h"
#include "media/mic/SourcePcmBridge.h"
#include "media/pcmhub/SourcePcmHub.h"

extern "C" {
#include <libavutil/log.h>
}

int main() {
    constexpr int kSeconds = 60;
    av_log_set_level(AV_LOG_QUIET);
    const std::string dir = bench::makeTempDir();
    const std::string aac = bench::makeAacTone(dir, kSeconds);
    const auto packets = bench::readAdtsFrames(aac);
    if (packets.empty()) {
        std::fprintf(stderr, "no test stream (ffmpeg missing?)\n");
        return 1;
    }
    const std::string reference =
        bench::runCapturingStderr("ffmpeg -hide_banner -nostats -benchmark -threads 1 -i " + aac +
                                  " -ar 48000 -ac 2 -f s16le -y /dev/null");
    std::system(("rm -rf " + dir).c_str());
    std::smatch match;
    double referenceSeconds = 0;
    if (std::regex_search(reference, match, std::regex("utime=([0-9.]+)s"))) {
        referenceSeconds = std::stod(match[1]);
    }

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return 1;
    }
    media::SourcePcmHub hub;
    media::SpeakerLevels levels;
    levels.volumePercent = 80;  // exercise the level scaling
    media::SourcePcmBridge bridge(hub, bench::benchMicLibraryPath());
    if (!bridge.start()) {
        std::fprintf(stderr, "bridge: %s\n", bridge.lastError().c_str());
        return 1;
    }
    while (!hub.isConsumerEnabled(media::SourcePcmConsumer::VirtualMicrophone)) {
        std::this_thread::yield();
    }
    const double cpuBefore = bench::processCpuSeconds();
    {
        media::CastAudioDecoder decoder(levels, hub);
        decoder.setFeedsHub(true);
        if (!decoder.open(20000, 5000, media::CastAudioDecoder::kTypeAndroidWifi)) {
            return 1;
        }
        for (std::size_t i = 0; i < packets.size(); ++i) {
            while (hub.queuedBlocks(media::SourcePcmConsumer::VirtualMicrophone) > 2) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            decoder.decodePacket(packets[i].data(), static_cast<int>(packets[i].size()),
                                 static_cast<std::int64_t>(i) * 1024 * 1000000 / 44100);
        }
        while (hub.queuedBlocks(media::SourcePcmConsumer::VirtualMicrophone) > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    bridge.stop();
    const double cpu = bench::processCpuSeconds() - cpuBefore;
    const double perSecond = cpu / kSeconds * 1000.0;
    std::printf("sound road: %.3f ms CPU per second of audio (%d s)\n", perSecond, kSeconds);
    if (referenceSeconds > 0) {
        const double referencePerSecond = referenceSeconds / kSeconds * 1000.0;
        std::printf("ffmpeg decode+resample: %.3f ms CPU per second of audio\n",
                    referencePerSecond);
        std::printf("ratio ours/ffmpeg: %.2f\n", perSecond / referencePerSecond);
    }
    std::printf("(ours includes the SDL playback thread and the bridge's idle polls)\n");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
}
