#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <gtest/gtest.h>

#include "media/audio/AudioRegulator.h"
#include "media/audio/AudioRing.h"
#include "media/audio/CastAudioDecoder.h"
#include "media/audio/SpeakerVolume.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace media {
namespace {

// Captures log lines for the cases that expect one.
std::vector<std::string>* capturedLog = nullptr;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (capturedLog != nullptr) {
        capturedLog->push_back(text.toStdString());
    }
}

// A decoder context describing 16-bit interleaved PCM at `rate`.
struct PcmContext {
    explicit PcmContext(int rate, int channels = 2) {
        context = avcodec_alloc_context3(nullptr);
        context->sample_rate = rate;
        context->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&context->ch_layout, channels);
    }
    ~PcmContext() { avcodec_free_context(&context); }
    AVCodecContext* context = nullptr;
};

// A frame of `frames` stereo S16 samples whose values count up from `first`.
struct TestFrame {
    TestFrame(int rate, int frames, std::int16_t first = 1, int channels = 2) {
        frame = av_frame_alloc();
        frame->format = AV_SAMPLE_FMT_S16;
        frame->sample_rate = rate;
        frame->nb_samples = frames;
        av_channel_layout_default(&frame->ch_layout, channels);
        av_frame_get_buffer(frame, 0);
        auto* samples = reinterpret_cast<std::int16_t*>(frame->data[0]);
        for (int i = 0; i < frames * channels; ++i) {
            samples[i] = static_cast<std::int16_t>(first + (i % 1000));
        }
    }
    ~TestFrame() { av_frame_free(&frame); }
    AVFrame* frame = nullptr;
};

bool allZero(const std::vector<std::uint8_t>& bytes) {
    for (auto b : bytes) {
        if (b != 0) {
            return false;
        }
    }
    return true;
}

TEST(AudioRingTest, WrapsAndRefusesBadArguments) {
    std::vector<std::string> log;
    capturedLog = &log;
    qInstallMessageHandler(captureMessage);
    AudioRing ring;
    EXPECT_FALSE(ring.init(0, 10));
    EXPECT_FALSE(ring.init(4, 0));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("音频缓冲区初始化参数非法"), std::string::npos);
    qInstallMessageHandler(nullptr);
    capturedLog = nullptr;

    ASSERT_TRUE(ring.init(2, 5));
    EXPECT_EQ(ring.capacity(), 5u);
    const std::uint8_t in[14] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
    EXPECT_EQ(ring.write(in, 7), 5u);  // one slot stays empty
    std::uint8_t out[14] = {};
    EXPECT_EQ(ring.read(out, 3), 3u);
    EXPECT_EQ(out[4], 3);
    EXPECT_EQ(ring.write(in + 10, 2), 2u);  // wraps
    EXPECT_EQ(ring.read(nullptr, 1), 1u);   // discard
    EXPECT_EQ(ring.read(out, 10), 3u);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[2], 6);
    EXPECT_EQ(out[4], 7);
    EXPECT_EQ(ring.fill(), 0u);
}

TEST(AudioRegulatorTest, PrimingPlaysSilenceUntilTargetThenPlaysData) {
    SpeakerLevels levels;
    levels.volumePercent = 100;
    AudioRegulator regulator(levels);
    PcmContext codec(48000);
    ASSERT_TRUE(regulator.init(4, codec.context, 3000, AV_SAMPLE_FMT_S16));
    std::vector<std::uint8_t> out(4 * 1000);
    TestFrame frame(48000, 1024);
    ASSERT_TRUE(regulator.feed(frame.frame));
    ASSERT_TRUE(regulator.feed(frame.frame));
    regulator.fill(out.data(), 1000);
    EXPECT_TRUE(allZero(out));
    EXPECT_FALSE(regulator.playbackStarted());
    EXPECT_EQ(regulator.bufferedFrames(), 2048u);  // priming consumed nothing
    ASSERT_TRUE(regulator.feed(frame.frame));      // 3072 >= target
    regulator.fill(out.data(), 1000);
    EXPECT_FALSE(allZero(out));
    EXPECT_TRUE(regulator.playbackStarted());
    // From now on real data plays even below the target, then silence pads.
    regulator.fill(out.data(), 1000);
    EXPECT_FALSE(allZero(out));
    EXPECT_EQ(regulator.bufferedFrames(), 1072u);
    regulator.fill(out.data(), 1000);
    regulator.fill(out.data(), 1000);  // 72 frames of data, 928 of silence
    regulator.fill(out.data(), 1000);
    EXPECT_TRUE(allZero(out));
    EXPECT_EQ(regulator.silenceFramesTotal(), 928u + 1000u);
}

TEST(AudioRegulatorTest, OversizedFrameKeepsNewestAndPrimingTrimsToTargetPlus10ms) {
    SpeakerLevels levels;
    AudioRegulator regulator(levels);
    PcmContext codec(8000);
    // Ring: 100 target + 8000 frames.
    ASSERT_TRUE(regulator.init(4, codec.context, 100, AV_SAMPLE_FMT_S16));
    EXPECT_EQ(regulator.ringCapacity(), 8100u);
    TestFrame big(8000, 9000);
    ASSERT_TRUE(regulator.feed(big.frame));
    // Before playback starts the fill is trimmed to target + 10 ms = 180.
    EXPECT_EQ(regulator.bufferedFrames(), 180u);
    EXPECT_EQ(regulator.droppedFramesTotal(), 9000u - 180u);
    // What stays are the newest frames: the last sample of the input.
    levels.volumePercent = 100;
    std::vector<std::uint8_t> out(180 * 4);
    regulator.fill(out.data(), 180);
    std::int16_t lastSample = 0;
    std::memcpy(&lastSample, out.data() + out.size() - 2, 2);
    EXPECT_EQ(lastSample, static_cast<std::int16_t>(1 + ((9000 * 2 - 1) % 1000)));
}

TEST(AudioRegulatorTest, VolumeAndMuteOnPlayedSamples) {
    struct Case {
        int volume;
        bool muted;
        std::int16_t in;
        std::int16_t expected;
    };
    const Case cases[] = {
        {0, false, 1000, 0},    {50, false, 1001, 500},       {50, false, -1001, -500},
        {100, false, 777, 777}, {150, false, -32768, -32768}, {100, true, 777, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        SpeakerLevels levels;
        levels.volumePercent = c.volume;
        levels.muted = c.muted;
        AudioRegulator regulator(levels);
        PcmContext codec(48000);
        ASSERT_TRUE(regulator.init(4, codec.context, 10, AV_SAMPLE_FMT_S16));
        TestFrame frame(48000, 16, c.in);
        auto* samples = reinterpret_cast<std::int16_t*>(frame.frame->data[0]);
        std::fill(samples, samples + 32, c.in);
        ASSERT_TRUE(regulator.feed(frame.frame));
        // 32 frames asked, 16 buffered: the rest is padding, muted or not.
        std::vector<std::int16_t> out(64, 1);
        regulator.fill(reinterpret_cast<std::uint8_t*>(out.data()), 32);
        EXPECT_EQ(out[0], c.expected);
        EXPECT_EQ(out[31], c.expected);
        EXPECT_EQ(out[32], 0);
        EXPECT_EQ(out[63], 0);
    }
}

TEST(AudioRegulatorTest, ApplySpeakerVolumeTruncatesTowardZero) {
    std::int16_t samples[] = {3, -3, 32767, -32768};
    applySpeakerVolume(samples, sizeof samples, 50);
    EXPECT_EQ(samples[0], 1);
    EXPECT_EQ(samples[1], -1);
    EXPECT_EQ(samples[2], 16383);
    EXPECT_EQ(samples[3], -16384);
    applySpeakerVolume(samples, 1, 0);  // fewer than 2 bytes: nothing
    EXPECT_EQ(samples[0], 1);
}

// Drives feed and fill so that the fill the regulator averages (the middle of
// each 1024-frame feed: the ring holds want - 512 before it and want + 512
// after it) follows `fills`; returns the compensation after one second of
// audio.
int compensationForSteadyFill(std::uint32_t target, std::vector<std::uint32_t> fills) {
    SpeakerLevels levels;
    levels.volumePercent = 100;
    AudioRegulator regulator(levels);
    PcmContext codec(48000);
    regulator.init(4, codec.context, static_cast<int>(target), AV_SAMPLE_FMT_S16);
    TestFrame frame(48000, 1024);
    std::vector<std::uint8_t> sink(4 * 20000);
    // Prime up to the target and start playback.
    while (regulator.bufferedFrames() < target) {
        regulator.feed(frame.frame);
    }
    regulator.fill(sink.data(), 1);
    // 47 feeds of 1024 frames reach one second of audio (48128 frames).
    for (int i = 0; i < 47; ++i) {
        const std::uint32_t want = fills[std::min<std::size_t>(i, fills.size() - 1)];
        const std::uint32_t before = want - 512;
        const std::uint32_t now = regulator.bufferedFrames();
        if (now > before) {
            regulator.fill(sink.data(), now - before);
        } else if (now < before) {
            // Top up without counting as a feed of the steady state.
            ADD_FAILURE() << "fill too low to steer: " << now;
        }
        regulator.feed(frame.frame);
    }
    return regulator.compensationSamples();
}

TEST(AudioRegulatorTest, CompensationDecisionFollowsAverageFill) {
    // 300 below a 7200 target at 48 kHz: +300 over 192000 samples.
    EXPECT_EQ(compensationForSteadyFill(7200, {6900}), 300);
    // 100 below: inside the 192-frame dead band.
    EXPECT_EQ(compensationForSteadyFill(7200, {7100}), 0);
    // Above the target on average while the current fill is below it.
    std::vector<std::uint32_t> fills(46, 7650);
    fills.push_back(7000);
    EXPECT_EQ(compensationForSteadyFill(7200, fills), 0);
    // The same average with the current fill above the target shrinks.
    fills.back() = 7650;
    EXPECT_EQ(compensationForSteadyFill(7200, fills), -450);
    // Far below: stretch, clamped to 2 % of the distance (3840).
    EXPECT_EQ(compensationForSteadyFill(7200, {3000}), 3840);
}

// A producer running at `ratio` x the consumer's clock, both driven by the
// test's clock in microseconds. The consumer pulls `deviceFrames` per period
// like an audio device; the producer delivers 1024-frame packets.
struct DriftRun {
    std::uint64_t droppedLate = 0;
    std::uint64_t silenceLate = 0;
    std::uint32_t minFillLate = ~0u;
    std::uint32_t maxFillLate = 0;
    int compensation = 0;
};

DriftRun runDrift(int rate, std::uint32_t target, std::uint32_t deviceFrames, double ratio,
                  int seconds, int settleSeconds) {
    SpeakerLevels levels;
    levels.volumePercent = 100;
    AudioRegulator regulator(levels);
    PcmContext codec(rate);
    regulator.init(4, codec.context, static_cast<int>(target), AV_SAMPLE_FMT_S16);
    TestFrame frame(rate, 1024);
    std::vector<std::uint8_t> sink(std::size_t{deviceFrames} * 4);
    const double producerPeriodUs = 1024.0 * 1e6 / (rate * ratio);
    const double consumerPeriodUs = deviceFrames * 1e6 / rate;
    double nextProduce = 0;
    double nextConsume = 0;
    const double endUs = seconds * 1e6;
    const double lateUs = settleSeconds * 1e6;
    DriftRun run;
    std::uint64_t droppedAtLate = 0;
    std::uint64_t silenceAtLate = 0;
    bool late = false;
    while (nextProduce < endUs || nextConsume < endUs) {
        if (!late && std::min(nextProduce, nextConsume) >= lateUs) {
            late = true;
            droppedAtLate = regulator.droppedFramesTotal();
            silenceAtLate = regulator.silenceFramesTotal();
        }
        if (nextProduce <= nextConsume) {
            regulator.feed(frame.frame);
            nextProduce += producerPeriodUs;
        } else {
            regulator.fill(sink.data(), deviceFrames);
            nextConsume += consumerPeriodUs;
            if (late) {
                run.minFillLate = std::min(run.minFillLate, regulator.bufferedFrames());
                run.maxFillLate = std::max(run.maxFillLate, regulator.bufferedFrames());
            }
        }
    }
    run.droppedLate = regulator.droppedFramesTotal() - droppedAtLate;
    run.silenceLate = regulator.silenceFramesTotal() - silenceAtLate;
    run.compensation = regulator.compensationSamples();
    return run;
}

// The cast configurations (rate, target, device period) with the phone's
// clock fast, slow or equal to the computer's: once settled, no gap and no
// lost sound.
TEST(AudioRegulatorTest, ConvergesWithProducerFastOrSlow) {
    // The Android target the decoder opens the regulator with.
    const auto android =
        static_cast<std::uint32_t>(CastAudioDecoder::kMinAndroidTargetUs * 44100 / 1000000);
    struct Case {
        const char* name;
        int rate;
        std::uint32_t target;
        std::uint32_t deviceFrames;
        double ratio;
    };
    const Case cases[] = {
        {"iPhone cable, producer 0.5% fast", 48000, 7200, 1200, 1.005},
        {"iPhone cable, producer 0.5% slow", 48000, 7200, 1200, 0.995},
        {"iPhone cable, equal clocks", 48000, 7200, 1200, 1.0},
        {"Android Wi-Fi, producer 0.5% fast", 44100, android, 220, 1.005},
        {"Android Wi-Fi, producer 0.5% slow", 44100, android, 220, 0.995},
        {"Android Wi-Fi, equal clocks", 44100, android, 220, 1.0},
        {"Android Wi-Fi, producer 0.05% slow", 44100, android, 220, 0.9995},
        {"Android USB, producer 0.5% fast", 44100, android, 44, 1.005},
        {"Android USB, producer 0.5% slow", 44100, android, 44, 0.995},
        {"Android USB, equal clocks", 44100, android, 44, 1.0},
        {"Android USB, producer 0.05% slow", 44100, android, 44, 0.9995},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DriftRun run = runDrift(c.rate, c.target, c.deviceFrames, c.ratio, 240, 120);
        // Settled: no frames dropped, no silence inserted, the fill bounded
        // away from empty and from the trim limit.
        EXPECT_EQ(run.droppedLate, 0u);
        EXPECT_EQ(run.silenceLate, 0u);
        const std::uint32_t limit = c.rate * 60 / 1000 + c.target * 11 / 10;
        EXPECT_GT(run.minFillLate, 0u);
        EXPECT_LT(run.maxFillLate, limit);
        // Steering in the right direction, and not at all with equal clocks.
        if (c.ratio > 1) {
            EXPECT_LT(run.compensation, 0);
        } else if (c.ratio < 1) {
            EXPECT_GT(run.compensation, 0);
        } else {
            EXPECT_EQ(run.compensation, 0);
        }
    }
}

TEST(AudioRegulatorTest, StreamChangeRebuildsResamplerInsteadOfReadingMissingPlanes) {
    SpeakerLevels levels;
    levels.volumePercent = 100;
    AudioRegulator regulator(levels);
    PcmContext codec(48000);
    ASSERT_TRUE(regulator.init(4, codec.context, 100, AV_SAMPLE_FMT_S16));
    TestFrame mono(48000, 480, 100, 1);
    ASSERT_TRUE(regulator.feed(mono.frame));
    EXPECT_EQ(regulator.bufferedFrames(), 480u);
    std::vector<std::int16_t> out(2 * 480);
    regulator.fill(reinterpret_cast<std::uint8_t*>(out.data()), 480);
    // Mono became stereo with equal channels.
    EXPECT_NE(out[10], 0);
    EXPECT_NEAR(out[10], out[11], 1);
}

}  // namespace
}  // namespace media
