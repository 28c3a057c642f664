// CPU per second of cast audio on the whole sound road (AAC decode, playback
// regulation, hub conversion to 48 kHz stereo, the bridge's push into the
// microphone library), fed as fast as the decoder takes it; against the same
// packets decoded with libavcodec and resampled to 48 kHz stereo 16-bit with
// libswresample in this process, on one thread (the peer of the ratio).
// `ffmpeg -benchmark` doing that work from the file (user and system time
// of its transcoding) is shown beside it. Interleaved rounds, median.
//
// Ours is the CPU time of the road's threads over the run, less what is not
// the road's: the decoding thread counts whole (the bridge takes each hub
// block within the decoder's write, so that thread also carries the push);
// a thread named "mic-bridge", if one ran, would count too; the SDL playback
// thread counts less a second device's thread (same format and buffer, its
// callback only writes silence) open as long, which is the dummy audio
// driver's own timer loop; the microphone library is a sink that only counts
// the pushes (bin/bench-mic-sink). Every round must bring the library its
// 60 s of 48 kHz frames, or the run fails.
//
//   SoundCpuBench [rounds] [ours|all] [speaker]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

namespace {

// The peer's work in-process, on the calling thread: the same packets
// through FFmpeg's AAC decoder (each copied into a padded packet, as the
// decoder does) and every frame through swresample to 48 kHz stereo S16.
// Returns the thread's CPU seconds, or a negative value on failure.
double decodeAndResample(const std::vector<std::vector<std::uint8_t>>& packets) {
    const double start = bench::threadCpuSeconds();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    AVCodecContext* context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwrContext* resampler = nullptr;
    std::vector<std::int16_t> output;
    bool ok = context != nullptr && packet != nullptr && frame != nullptr;
    if (ok) {
        context->sample_rate = 44100;
        av_channel_layout_default(&context->ch_layout, 2);
        ok = avcodec_open2(context, codec, nullptr) >= 0;
    }
    std::uint64_t samplesOut = 0;
    for (std::size_t i = 0; ok && i < packets.size(); ++i) {
        if (av_new_packet(packet, static_cast<int>(packets[i].size())) < 0) {
            ok = false;
            break;
        }
        std::memcpy(packet->data, packets[i].data(), packets[i].size());
        packet->pts = static_cast<std::int64_t>(i) * 1024 * 1000000 / 44100;
        avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        while (avcodec_receive_frame(context, frame) == 0) {
            if (resampler == nullptr) {
                AVChannelLayout stereo{};
                av_channel_layout_default(&stereo, 2);
                ok = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, 48000,
                                         &frame->ch_layout,
                                         static_cast<AVSampleFormat>(frame->format),
                                         frame->sample_rate, 0, nullptr) >= 0 &&
                     swr_init(resampler) >= 0;
            }
            if (ok) {
                const std::int64_t capacity =
                    av_rescale_rnd(swr_get_delay(resampler, frame->sample_rate) + frame->nb_samples,
                                   48000, frame->sample_rate, AV_ROUND_UP);
                if (output.size() < static_cast<std::size_t>(capacity) * 2) {
                    output.resize(static_cast<std::size_t>(capacity) * 2);
                }
                auto* out = reinterpret_cast<std::uint8_t*>(output.data());
                const int converted = swr_convert(
                    resampler, &out, static_cast<int>(capacity),
                    const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
                samplesOut += converted > 0 ? static_cast<std::uint64_t>(converted) : 0;
            }
            av_frame_unref(frame);
        }
    }
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    if (!ok || samplesOut == 0) {
        return -1.0;
    }
    return bench::threadCpuSeconds() - start;
}

}  // namespace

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
    // No output marked available, as in the program without a speaker: the
    // regulator converts and buffers every frame, the device stays paused.
    // Fed some 25 times faster than real time, a playing regulator would
    // read a phone clock far too fast and stretch at its 2 % limit
    // throughout ("speaker" as the third argument measures that).
    levels.outputAvailable = argc > 3 && std::string(argv[3]) == "speaker";
    media::SourcePcmBridge bridge(hub, bench::benchMicLibraryPath("bench-mic-sink"));
    if (!bridge.start()) {
        std::fprintf(stderr, "bridge: %s\n", bridge.lastError().c_str());
        return 1;
    }
    while (!hub.isConsumerEnabled(media::SourcePcmConsumer::VirtualMicrophone)) {
        std::this_thread::yield();
    }
    const auto threadName = [](std::uint32_t device) {
        return "SDLAudioP" + std::to_string(device);
    };
    const auto delta = [](const std::map<std::string, double>& before,
                          const std::map<std::string, double>& after, const std::string& name) {
        const auto a = after.find(name);
        const auto b = before.find(name);
        return (a != after.end() ? a->second : 0.0) - (b != before.end() ? b->second : 0.0);
    };
    std::map<std::string, double> split;
    std::vector<std::uint64_t> roundFrames;  // frames the library received per round
    bench::Contender ours{
        "ours",
        [&] {
            const auto threadsBefore = bench::threadCpuByName();
            const double feederBefore = bench::threadCpuSeconds();
            const std::uint64_t deliveredBefore = bridge.deliveredFrames();
            double feederSeconds = 0.0;
            std::map<std::string, double> threadsAfter;
            std::uint32_t device = 0;
            const auto deviceOpen = std::chrono::steady_clock::now();
            {
                media::CastAudioDecoder decoder(levels, hub);
                decoder.setFeedsHub(true);
                if (!decoder.open(20000, 5000, media::CastAudioDecoder::kTypeAndroidWifi)) {
                    return 0.0;
                }
                device = decoder.audioDevice();
                for (std::size_t i = 0; i < packets.size(); ++i) {
                    decoder.decodePacket(packets[i].data(), static_cast<int>(packets[i].size()),
                                         static_cast<std::int64_t>(i) * 1024 * 1000000 / 44100);
                }
                feederSeconds = bench::threadCpuSeconds() - feederBefore;
                threadsAfter = bench::threadCpuByName();
            }
            roundFrames.push_back(bridge.deliveredFrames() - deliveredBefore);
            const auto deviceTime = std::chrono::steady_clock::now() - deviceOpen;
            // The stand-in for the speaker's own thread (the dummy driver
            // opens one device at a time): a device like the decoder's whose
            // callback writes silence, open as long as the decoder's was.
            SDL_AudioSpec wanted{};
            wanted.freq = 44100;
            wanted.format = AUDIO_S16LSB;
            wanted.channels = 2;
            wanted.samples = 220;  // the decoder's 5000 us buffer at 44.1 kHz
            wanted.callback = [](void*, Uint8* stream, int length) {
                std::memset(stream, 0, static_cast<std::size_t>(length));
            };
            SDL_AudioSpec obtained{};
            const SDL_AudioDeviceID twin = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
            if (twin == 0) {
                return 0.0;
            }
            const auto twinBefore = bench::threadCpuByName();
            // Playing or paused like the decoder's device.
            SDL_PauseAudioDevice(twin, levels.outputAvailable ? 0 : 1);
            std::this_thread::sleep_for(deviceTime);
            const auto twinAfter = bench::threadCpuByName();
            SDL_CloseAudioDevice(twin);
            const double decoderThread = feederSeconds;
            const double bridgeThread = delta(threadsBefore, threadsAfter, "mic-bridge");
            const double playbackThread = delta(threadsBefore, threadsAfter, threadName(device));
            const double twinThread = delta(twinBefore, twinAfter, threadName(twin));
            split["decoding thread"] += decoderThread;
            split["mic-bridge thread"] += bridgeThread;
            split["playback thread"] += playbackThread;
            split["stand-in playback thread (subtracted)"] += twinThread;
            const double road =
                decoderThread + bridgeThread + std::max(0.0, playbackThread - twinThread);
            return road / kSeconds * 1000.0;
        },
        {}};
    bench::Contender inProcess{"libavcodec+libswresample",
                               [&] { return decodeAndResample(packets) / kSeconds * 1000.0; },
                               {}};
    bench::Contender ffmpeg{
        "ffmpeg -benchmark",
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
    // "ours" as the second argument runs our side alone (for a profiler).
    const bool oursAlone = argc > 2 && std::string(argv[2]) == "ours";
    if (oursAlone) {
        bench::runInterleaved({&ours}, rounds);
    } else {
        bench::runInterleaved({&ours, &inProcess, &ffmpeg}, rounds);
    }
    bridge.stop();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::system(("rm -rf " + dir).c_str());
    std::printf("sound road, %d s of audio, median of %d interleaved rounds (CPU time)\n", kSeconds,
                rounds);
    // The road did its whole work: every round's sound reached the library
    // (less at most the partial block at the end).
    const std::uint64_t expectedFrames = std::uint64_t{kSeconds} * 48000 * 99 / 100;
    for (const std::uint64_t frames : roundFrames) {
        if (frames < expectedFrames) {
            std::fprintf(stderr, "the microphone library received only %llu frames in a round\n",
                         static_cast<unsigned long long>(frames));
            return 1;
        }
    }
    if (!roundFrames.empty()) {
        std::printf("  ours, frames pushed to the microphone library per round: %llu\n",
                    static_cast<unsigned long long>(roundFrames.front()));
    }
    for (const auto& [name, seconds] : split) {
        std::printf("  ours, %s: %.1f ms per round\n", name.c_str(), seconds * 1000.0 / rounds);
    }
    if (oursAlone) {
        std::printf("CPU per second of audio: ours %.3f ms\n", ours.median());
        return 0;
    }
    bench::printRatio("CPU per second of audio", ours.median(), inProcess.name, inProcess.median(),
                      "ms");
    std::printf("  (for reference: %s %.3f ms per second of audio, ratio %.3g)\n",
                ffmpeg.name.c_str(), ffmpeg.median(),
                ffmpeg.median() > 0 ? ours.median() / ffmpeg.median() : 0.0);
    std::printf(
        "(ours: the decoding calls with the bridge's pushes, and the SDL playback thread less "
        "the stand-in's)\n");
    return 0;
}
