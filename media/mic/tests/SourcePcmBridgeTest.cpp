/*
 * Runs SourcePcmBridge between a real SourcePcmHub and the recorder library and checks what
 * arrives on the library's side. Sound enters the hub from a decoder or by direct writes, the
 * bridge brings it to 48 kHz stereo, and the recorder keeps the pushed bytes and the switching
 * calls. The recorder's state is shared by the whole process, so the fixture resets it before and
 * after each test. A delivery test starts the bridge, writes under a current hub session and stops
 * the bridge before judging the PCM. The converter is also tested by itself.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "media/audio/CastAudioDecoder.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "media/mic/SourcePcmBridge.h"
#include "media/mic/SourcePcmConverter.h"
#include "media/mic/tests/RecorderControl.h"
#include "media/pcmhub/SourcePcmHub.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

namespace media {
namespace {

using namespace std::chrono_literals;
constexpr auto kMic = SourcePcmConsumer::VirtualMicrophone;

// Polls about once a millisecond. The steady clock keeps a change of the system time from
// stretching or cutting the limit, and a condition that already holds passes without a sleep.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// `startFrame` carries the phase across blocks: the second block of 441 frames starts at 441, so
// blocks written in turn form one unbroken tone. Each channel gets the same value, with a peak of
// 8000.
std::vector<std::int16_t> sine(std::uint32_t frames, int channels, int rate, double hz,
                               std::uint64_t startFrame) {
    std::vector<std::int16_t> out(std::size_t{frames} * static_cast<std::size_t>(channels));
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double phase = 2 * M_PI * hz * static_cast<double>(startFrame + i) / rate;
        for (int c = 0; c < channels; ++c) {
            out[std::size_t{i} * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(8000 * std::sin(phase));
        }
    }
    return out;
}

class SourcePcmBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(recorder_.valid());
        recorder_.reset();
        // A fresh hub for each test, so that no session, queued block or drop count carries over.
        hub_ = std::make_unique<SourcePcmHub>();
    }
    // Also opens the gate and drops scripted results if a test ended early.
    void TearDown() override { recorder_.reset(); }

    // Counts exact log lines, arguments included, so "startSystemAudioPlaying(1)" and
    // "startSystemAudioPlaying(0)" are told apart.
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& line : recorder_.calls()) {
            n += line == call ? 1 : 0;
        }
        return n;
    }

    test::RecorderControl recorder_;
    std::unique_ptr<SourcePcmHub> hub_;
};

TEST_F(SourcePcmBridgeTest, StartFailuresGiveTheirTexts) {
    {
        SourcePcmBridge bridge(*hub_, "/nonexistent/libMorvaneMic.so");
        EXPECT_FALSE(bridge.start());
        EXPECT_EQ(bridge.lastError(), "load MorvaneMic.dll for source PCM bridge");
        // A failed start has to leave the consumer off, or the hub would go on serving a bridge
        // that has no library.
        EXPECT_FALSE(hub_->isConsumerEnabled(kMic));
        EXPECT_FALSE(bridge.isRunning());
    }
    {
        // This library loads as a file but lacks a required export; the bridge reports it with the
        // same text as a missing file.
        SourcePcmBridge bridge(*hub_, test::RecorderControl::libraryPath(true));
        EXPECT_FALSE(bridge.start());
        EXPECT_EQ(bridge.lastError(), "load MorvaneMic.dll for source PCM bridge");
    }
    {
        recorder_.setResult("startSystemAudioPlaying", -6, static_cast<int>(0x80070005u));
        SourcePcmBridge bridge(*hub_, test::RecorderControl::libraryPath());
        EXPECT_FALSE(bridge.start());
        // The code appears as a signed 32-bit number: 0x80070005 is 2147942405, and less 2^32 that
        // is -2147024891.
        EXPECT_EQ(bridge.lastError(), "start MorvaneMic source PCM input, ret=-6, hr=-2147024891");
        EXPECT_FALSE(hub_->isConsumerEnabled(kMic));
        // Nothing was switched off, and the library stays bound: a later
        // start succeeds and clears the text.
        EXPECT_EQ(count("startSystemAudioPlaying(0)"), 0);
        recorder_.reset();
        EXPECT_TRUE(bridge.start());
        EXPECT_EQ(bridge.lastError(), "");
        bridge.stop();
    }
}

TEST_F(SourcePcmBridgeTest, StartTwiceAndStopTwice) {
    SourcePcmBridge bridge(*hub_, test::RecorderControl::libraryPath());
    ASSERT_TRUE(bridge.start());
    ASSERT_TRUE(waitFor([&] { return hub_->isConsumerEnabled(kMic); }));
    // A second start reports success without switching the library on again, which the count of
    // one confirms.
    EXPECT_TRUE(bridge.start());
    EXPECT_EQ(count("startSystemAudioPlaying(1)"), 1);
    bridge.stop();
    EXPECT_FALSE(hub_->isConsumerEnabled(kMic));
    bridge.stop();
    // Two stops, yet one switch-off: the second finds nothing running.
    EXPECT_EQ(count("startSystemAudioPlaying(0)"), 1);
    EXPECT_FALSE(bridge.isRunning());
}

// The cast road: 10 s of 44.1 kHz AAC decoded into the hub, carried by the
// bridge into the microphone library as 48 kHz stereo.
TEST_F(SourcePcmBridgeTest, DeliversTenSecondsOfTheDecodedToneAt48kStereo) {
    av_log_set_level(AV_LOG_QUIET);
    const std::string dir = test::makeTempDir();
    ASSERT_TRUE(test::runCommand(
        "ffmpeg -v error -y -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=10 "
        "-ac 2 -c:a aac -b:a 128k -f adts " +
        dir + "/sine.aac"));
    const auto packets = test::readAdtsFrames(dir + "/sine.aac");
    test::runCommand("rm -rf " + dir);
    // Ten seconds at 44100 Hz in packets of 1024 frames make about 430, so more than 420 shows
    // that the file was encoded and read nearly whole.
    ASSERT_GT(packets.size(), 420u);

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
    SpeakerLevels levels;
    levels.volumePercent = 100;
    SourcePcmBridge bridge(*hub_, test::RecorderControl::libraryPath());
    ASSERT_TRUE(bridge.start());
    ASSERT_TRUE(waitFor([&] { return hub_->isConsumerEnabled(kMic); }));
    {
        CastAudioDecoder decoder(levels, *hub_);
        decoder.setFeedsHub(true);
        ASSERT_TRUE(decoder.open(20000, 5000, CastAudioDecoder::kTypeAndroidWifi));
        for (std::size_t i = 0; i < packets.size(); ++i) {
            // The bridge keeps up: wait (bounded) until it took what is queued.
            ASSERT_TRUE(waitFor([&] { return hub_->queuedBlocks(kMic) <= 1; }));
            // The timestamp is the packet's start in microseconds, computed from its index so that
            // rounding does not add up: packet 100 starts at 2321995.
            decoder.decodePacket(packets[i].data(), static_cast<int>(packets[i].size()),
                                 static_cast<std::int64_t>(i) * 1024 * 1000000 / 44100);
        }
        ASSERT_TRUE(waitFor([&] { return hub_->queuedBlocks(kMic) == 0; }));
        // Compares bytes with frames: a stereo frame of 16-bit samples takes 4 bytes, so the two
        // sides agree once the recorder holds all that the bridge counted.
        ASSERT_TRUE(waitFor([&] {
            return static_cast<std::uint64_t>(recorder_.pcmBytes()) == bridge.deliveredFrames() * 4;
        }));
    }
    bridge.stop();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    // A dropped block would leave a gap and disturb the frame count and the pitch measured below.
    EXPECT_EQ(hub_->droppedBlocks(kMic), 0u);
    EXPECT_EQ(bridge.lastError(), "");
    const auto pcm = recorder_.pcm();
    const double frames = static_cast<double>(pcm.size()) / 2;
    // Ten seconds at 48 kHz are 480000 frames; the tolerance is 1 %, or 100 ms.
    EXPECT_NEAR(frames, 480000.0, 4800.0);
    // The first 4800 frames, 100 ms, are left out so that the start of the stream does not weigh
    // on the measured pitch and level.
    const auto left = test::channel(pcm, 2, 0, 4800, pcm.size() / 2);
    const auto right = test::channel(pcm, 2, 1, 4800, pcm.size() / 2);
    EXPECT_NEAR(test::zeroCrossingFrequency(left, 48000), 1000.0, 1.0);
    EXPECT_NEAR(test::zeroCrossingFrequency(right, 48000), 1000.0, 1.0);
    EXPECT_GT(test::rms(left), 1000.0);
    EXPECT_EQ(count("startSystemAudioPlaying(1)"), 1);
    EXPECT_EQ(count("startSystemAudioPlaying(0)"), 1);
}

// 44.1 kHz mono blocks come out as 48 kHz stereo through one converter kept
// across blocks: 48000/44100 of the input frames, both channels equal.
TEST_F(SourcePcmBridgeTest, ConvertsMono44100ToStereo48000) {
    SourcePcmBridge bridge(*hub_, test::RecorderControl::libraryPath());
    ASSERT_TRUE(bridge.start());
    ASSERT_TRUE(waitFor([&] { return hub_->isConsumerEnabled(kMic); }));
    const auto token = hub_->beginSession();
    constexpr int kBlocks = 200;
    for (int b = 0; b < kBlocks; ++b) {
        // Each block is taken before the next is written, so the queue cannot overflow and the
        // push count can be compared with the block count.
        ASSERT_TRUE(waitFor([&] { return hub_->queuedBlocks(kMic) == 0; }));
        // 441 frames are exactly 10 ms at 44100 Hz, which matches the step of 10000 microseconds
        // in the timestamps.
        const auto block = sine(441, 1, 44100, 1000.0, std::uint64_t(b) * 441);
        hub_->write(token, block.data(), 441, 44100, 1, b * 10000);
    }
    ASSERT_TRUE(waitFor([&] { return hub_->queuedBlocks(kMic) == 0; }));
    ASSERT_TRUE(waitFor([&] {
        // Besides the byte total, one push is expected for each block written.
        return static_cast<std::uint64_t>(recorder_.pcmBytes()) == bridge.deliveredFrames() * 4 &&
               recorder_.pushCount() == kBlocks;
    }));
    bridge.stop();
    const auto pcm = recorder_.pcm();
    const double frames = static_cast<double>(pcm.size()) / 2;
    // 88200 input frames; the converter holds back at most its delay.
    EXPECT_NEAR(frames, 96000.0, 64.0);
    // Samples are interleaved left and right, so each pair has to be identical, not just close.
    for (std::size_t i = 0; i < pcm.size(); i += 2) {
        ASSERT_EQ(pcm[i], pcm[i + 1]);
    }
    const auto left = test::channel(pcm, 2, 0, 480, pcm.size() / 2);
    EXPECT_NEAR(test::zeroCrossingFrequency(left, 48000), 1000.0, 0.5);
    // Both sides carry the mono sound at its own level (within 0.5 dB).
    EXPECT_NEAR(20.0 * std::log10(test::rms(left) / (8000.0 / std::sqrt(2.0))), 0.0, 0.5);
}

TEST(SourcePcmConverterTest, PassThroughCapacityAndInvalidBlocks) {
    SourcePcmConverter converter;
    std::string error;
    const std::int16_t* out = nullptr;
    std::uint32_t frames = 0;
    std::vector<std::int16_t> stereo48(960 * 2, 3);
    ASSERT_TRUE(converter.convert(stereo48.data(), 960, 48000, 2, &out, &frames, error));
    // Input that already has the target format comes back as the caller's own pointer, so the
    // result is valid only as long as the input buffer. No conversion context is created for it
    // either.
    EXPECT_EQ(out, stereo48.data());  // no copy
    EXPECT_EQ(frames, 960u);
    EXPECT_FALSE(converter.hasContext());

    std::vector<std::int16_t> mono(1024, 100);
    std::uint64_t totalOut = 0;
    for (int b = 0; b < 100; ++b) {
        ASSERT_TRUE(converter.convert(mono.data(), 1024, 44100, 1, &out, &frames, error));
        // The resampler may hold frames back from one call to the next, so the sum is judged and
        // not each block: 102400 input frames should give about 111456.
        totalOut += frames;
    }
    // The room prepared is ceil((delay + 1024) * 48000 / 44100).
    EXPECT_GE(converter.lastCapacityFrames(),
              static_cast<std::int64_t>(std::ceil(1024.0 * 48000 / 44100)));
    EXPECT_NEAR(static_cast<double>(totalOut), 102400.0 * 48000 / 44100, 64.0);

    struct Case {
        int rate;
        int channels;
    };
    // The rates lie one step outside 8000 to 384000 and the channel counts one step outside 1 to
    // 8. The buffer's 1024 samples cover even 100 frames of 9 channels.
    for (const Case c : {Case{7999, 2}, Case{384001, 2}, Case{48000, 9}, Case{48000, 0}}) {
        error.clear();
        EXPECT_FALSE(converter.convert(mono.data(), 100, c.rate, c.channels, &out, &frames, error));
        EXPECT_EQ(error, "invalid source PCM block");
    }
    // Rate and channels are valid here, so the zero frame count alone has to cause the refusal.
    EXPECT_FALSE(converter.convert(mono.data(), 0, 44100, 1, &out, &frames, error));
}

// A block reaches the library inside the producer's write (nothing waits
// for a thread); a write under a session already replaced never does.
TEST_F(SourcePcmBridgeTest, BlocksArriveWithinTheWriteAndStaleOnesNever) {
    SourcePcmBridge bridge(*hub_, test::RecorderControl::libraryPath());
    ASSERT_TRUE(bridge.start());
    EXPECT_TRUE(hub_->isConsumerEnabled(kMic));
    const auto old = hub_->beginSession();
    std::vector<std::int16_t> marker(960 * 2);
    auto writeMarker = [&](std::uint64_t token, std::int16_t value) {
        std::fill(marker.begin(), marker.end(), value);
        hub_->write(token, marker.data(), 960, 48000, 2, kSourcePcmNoTimestamp);
    };
    writeMarker(old, 1);
    // Read straight after the write, without waitFor, because the push has to be over when write()
    // returns.
    EXPECT_EQ(recorder_.pushCount(), 1);
    // A new session makes the old token stale, so of the next two writes only the one under
    // `current` may arrive.
    const auto current = hub_->beginSession();
    writeMarker(old, 2);
    writeMarker(current, 7);
    EXPECT_EQ(recorder_.pushCount(), 2);
    EXPECT_EQ(hub_->queuedBlocks(kMic), 0u);
    bridge.stop();
    writeMarker(current, 8);  // stopped: not delivered
    const auto pcm = recorder_.pcm();
    // Two blocks of 960 frames with 2 samples each, 3840 in all; the blocks marked 2 and 8 would
    // make it longer.
    ASSERT_EQ(pcm.size(), 2u * 960u * 2u);
    EXPECT_EQ(pcm.front(), 1);
    EXPECT_EQ(pcm.back(), 7);
    EXPECT_EQ(bridge.deliveredFrames(), 2u * 960u);
}

// stop() while a producer is inside the library (held there by the gate)
// returns only after that push ended, and nothing is pushed after it: the
// library may be switched off and the bridge destroyed at once.
TEST_F(SourcePcmBridgeTest, StopWaitsForAPushInProgress) {
    SourcePcmBridge bridge(*hub_, test::RecorderControl::libraryPath());
    ASSERT_TRUE(bridge.start());
    const auto token = hub_->beginSession();
    std::vector<std::int16_t> block(960 * 2, 5);
    // Closed before the producer starts, so its push is sure to be held.
    recorder_.setGate(true);
    std::thread producer(
        [&] { hub_->write(token, block.data(), 960, 48000, 2, kSourcePcmNoTimestamp); });
    // Seeing one held caller proves that the producer is inside the library before stop() is
    // called.
    ASSERT_TRUE(waitFor([&] { return recorder_.gateWaiters() == 1; }));
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        bridge.stop();
        stopped = true;
    });
    // The stopper cannot finish while the push is held; let the push go.
    EXPECT_FALSE(stopped.load());
    // Opened before the joins; otherwise the producer would sit out the recorder's 5-second limit,
    // and the stopper with it.
    recorder_.setGate(false);
    producer.join();
    stopper.join();
    EXPECT_EQ(recorder_.pushCount(), 1);
    // The token is still current, so it is the stop that keeps this block away, not a stale
    // session.
    hub_->write(token, block.data(), 960, 48000, 2, kSourcePcmNoTimestamp);
    EXPECT_EQ(recorder_.pushCount(), 1);
    const auto calls = recorder_.calls();
    ASSERT_FALSE(calls.empty());
    // Pushes do not appear in this log, so the last line shows only that switching off was the
    // final control call; the push count above covers the rest.
    EXPECT_EQ(calls.back(), "startSystemAudioPlaying(0)");
}

// A block the converter cannot take, and a block the library refuses, each
// leave their text; the blocks after them still arrive.
TEST_F(SourcePcmBridgeTest, BadBlocksLeaveTheirTextAndTheStreamGoesOn) {
    SourcePcmBridge bridge(*hub_, test::RecorderControl::libraryPath());
    ASSERT_TRUE(bridge.start());
    ASSERT_TRUE(waitFor([&] { return hub_->isConsumerEnabled(kMic); }));
    const auto token = hub_->beginSession();
    std::vector<std::int16_t> block(960 * 2, 5);
    // 7999 Hz is a rate the converter refuses, so this block fails before it reaches the library.
    hub_->write(token, block.data(), 960, 7999, 2, kSourcePcmNoTimestamp);
    ASSERT_TRUE(waitFor([&] { return bridge.lastError() == "invalid source PCM block"; }));
    hub_->write(token, block.data(), 960, 48000, 2, kSourcePcmNoTimestamp);
    ASSERT_TRUE(waitFor([&] { return recorder_.pushCount() == 1; }));
    // The script applies to each later push, and the recorder counts accepted pushes only, which
    // is why the count stays at 1 to the end.
    recorder_.setResult("playSystemAudioToMorvaneMic", -2, static_cast<int>(0x80070057u));
    hub_->write(token, block.data(), 960, 48000, 2, kSourcePcmNoTimestamp);
    ASSERT_TRUE(waitFor(
        [&] { return bridge.lastError() == "push source PCM to virtual microphone, ret=-2"; }));
    bridge.stop();
    EXPECT_EQ(recorder_.pushCount(), 1);
}

}  // namespace
}  // namespace media
