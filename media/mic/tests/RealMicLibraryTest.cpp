// End to end on the real microphone library: cast sound decoded into the PCM
// hub, carried by the bridge into libMorvaneMic.so, mixed every 10 ms into the
// shared audio section, and read back there the way the audio driver reads it.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "media/audio/CastAudioDecoder.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "media/mic/SourcePcmBridge.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "platform/dl/ModulePath.h"
#include "vmic/tests/support/SectionReader.h"

extern "C" {
#include <libavutil/log.h>
}

namespace media {
namespace {

using namespace std::chrono_literals;

TEST(RealMicLibraryTest, DecodedToneReachesTheSharedAudioSection) {
    av_log_set_level(AV_LOG_QUIET);
    // Sections and events of this run only.
    const std::string ns = "soundroad_" + std::to_string(getpid());
    setenv("OZRA_IPC_NAMESPACE", ns.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("OZRA_AUDIO_BACKEND", "scripted", 1);  // no real capture endpoints
    const std::string dir = test::makeTempDir();
    ASSERT_TRUE(test::runCommand(
        "ffmpeg -v error -y -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=5 "
        "-ac 2 -c:a aac -b:a 128k -f adts " +
        dir + "/sine.aac"));
    const auto packets = test::readAdtsFrames(dir + "/sine.aac");
    test::runCommand("rm -rf " + dir);
    ASSERT_GT(packets.size(), 200u);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);

    SourcePcmHub hub;
    SourcePcmBridge bridge(hub, platform::executableFolder() + "/libMorvaneMic.so");
    ASSERT_TRUE(bridge.start()) << bridge.lastError();
    vmic::test::SectionReader reader;
    ASSERT_TRUE(reader.open());

    // The driver's side: take what the mixer wrote, every 5 ms.
    std::mutex takenMutex;
    std::vector<std::uint8_t> taken;
    std::atomic<bool> stop{false};
    std::thread driver([&] {
        while (!stop.load()) {
            {
                std::lock_guard lock(takenMutex);
                reader.take(taken);
            }
            std::this_thread::sleep_for(5ms);
        }
        std::lock_guard lock(takenMutex);
        reader.take(taken);
    });
    // Stereo frames of the section's 48 kHz S16 taken so far, from the first
    // loud one (0 before it).
    auto framesSinceLoud = [&]() -> std::size_t {
        std::lock_guard lock(takenMutex);
        std::vector<std::int16_t> pcm(taken.size() / 2);
        std::memcpy(pcm.data(), taken.data(), pcm.size() * 2);
        const std::size_t frames = pcm.size() / 2;
        const std::size_t loud = test::firstLoudFrame(pcm, 2, 200);
        return loud < frames ? frames - loud : 0;
    };
    {
        SpeakerLevels levels;
        levels.volumePercent = 100;
        CastAudioDecoder decoder(levels, hub);
        decoder.setFeedsHub(true);
        ASSERT_TRUE(decoder.open(20000, 5000, CastAudioDecoder::kTypeAndroidWifi));
        // The phone's pace: one packet every 1024 / 44100 s.
        const auto period = std::chrono::microseconds(1024LL * 1000000 / 44100);
        auto next = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < packets.size(); ++i) {
            std::this_thread::sleep_until(next);
            next += period;
            decoder.decodePacket(packets[i].data(), static_cast<int>(packets[i].size()),
                                 static_cast<std::int64_t>(i) * 1024 * 1000000 / 44100);
        }
        // The windows judged below have reached the section.
        const auto bound = std::chrono::steady_clock::now() + 20s;
        while (framesSinceLoud() < 48000 * 3 + 9600 && std::chrono::steady_clock::now() < bound) {
            std::this_thread::sleep_for(5ms);
        }
    }
    bridge.stop();
    stop = true;
    driver.join();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    EXPECT_EQ(bridge.lastError(), "");
    std::vector<std::int16_t> pcm(taken.size() / 2);
    std::memcpy(pcm.data(), taken.data(), pcm.size() * 2);
    const std::size_t start = test::firstLoudFrame(pcm, 2, 200);
    ASSERT_LT(start + 48000 * 3, pcm.size() / 2);
    // Three seconds of the tone after its start, on both channels, judged in
    // 100 ms windows. The library steers its system-audio ring's latency by
    // resampling slightly (well under 1 %), so the pitch may move by a few
    // hertz. Everything here runs in real time: on a loaded machine the
    // feeding thread, the 10 ms mixer or the reader can be held back and
    // leave short gaps, which spoil the windows they fall in but not the
    // tone; a second of clean windows shows that the tone came through.
    constexpr std::size_t kWindow = 4800;
    constexpr int kWindows = 30;
    int tonal = 0;
    for (int w = 0; w < kWindows; ++w) {
        const std::size_t begin = start + 4800 + static_cast<std::size_t>(w) * kWindow;
        bool ok = true;
        for (int which = 0; which < 2; ++which) {
            const auto samples = test::channel(pcm, 2, which, begin, begin + kWindow);
            ok = ok && test::rms(samples) > 1000.0 &&
                 std::abs(test::zeroCrossingFrequency(samples, 48000) - 1000.0) <= 10.0;
        }
        tonal += ok ? 1 : 0;
    }
    EXPECT_GE(tonal, kWindows / 3);
}

}  // namespace
}  // namespace media
