/*
 * Checks the sample arithmetic and the voice processor directly, without an engine, a clock or
 * devices. The block functions depend only on their arguments, so they are compared with values
 * worked out by hand. The voice processor carries filter and gate state from one block to the
 * next, so its tests feed it many blocks of 10 ms and judge the last one by its level. Both work
 * on interleaved stereo, and lengths are given in frames.
 */
#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "vmic/mix/MixMath.h"
#include "vmic/mix/VoiceProcessor.h"

namespace {

using namespace vmic;

// Up to 0.95 the input passes unchanged. Above that, with e = (|x| - 0.95) / 0.05, the result is
// 0.95 + 0.05 * e / (e + 1), and the sign is kept. For 1.2, e is 5, which gives 0.99167.
TEST(SoftClip, WorkedValues) {
    struct Case {
        float in;
        float out;
    } cases[] = {
        {0.0f, 0.0f},
        {0.5f, 0.5f},
        {0.95f, 0.95f},
        {-0.95f, -0.95f},
        {1.2f, 0.95f + 0.05f * 5.0f / 6.0f},  // 0.6 + 0.6
        {-1.2f, -(0.95f + 0.05f * 5.0f / 6.0f)},
        {100.0f, 0.95f + 0.05f * (99.05f / 0.05f) / (99.05f / 0.05f + 1.0f)},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(softClip(c.in), c.out, 1e-6f) << c.in;
    }
    // The curve nears 1 without reaching it. At 1000 the gap is about 0.0000025, which a float can
    // still tell apart from 1.
    EXPECT_LT(softClip(1000.0f), 1.0f);
    EXPECT_NEAR(softClip(1.2f), 0.99167f, 1e-4f);
}

TEST(MixBlock, SourceCountsDecideCopyOrClippedSum) {
    constexpr int kFrames = 4;
    const std::array<std::int16_t, 8> main = {19661, 19661, -19661, 32767, 1, 2, 3, 4};
    const std::array<std::int16_t, 8> other = {19661, 19661, -19661, 32767, 1, 2, 3, 4};
    std::array<std::int16_t, 8> out{};

    mixBlock(out.data(), nullptr, false, nullptr, false, nullptr, false, kFrames);
    EXPECT_EQ(out, (std::array<std::int16_t, 8>{}));

    // One source: copied unchanged, no clip.
    mixBlock(out.data(), main.data(), true, other.data(), false, nullptr, true, kFrames);
    // A source takes part only if its flag is set and its pointer is not null. Here one has data
    // but no flag and the other a flag but no data, so a single source is left.
    EXPECT_EQ(out, main);

    // Two sources at 0.6 of full scale each come out near 0.9917 of it.
    mixBlock(out.data(), main.data(), true, other.data(), true, nullptr, false, kFrames);
    EXPECT_EQ(out[0], floatToSample(softClip(2.0f * 19661.0f / 32768.0f) * 32767.0f));
    EXPECT_NEAR(out[0] / 32767.0, 0.9917, 1e-3);
    EXPECT_NEAR(out[2] / 32767.0, -0.9917, 1e-3);
    EXPECT_EQ(out[4], 2);  // 1 + 1 below the knee: plain sum
    // Two samples at full scale add up to about 2.0, which clips to about 0.9977, near 32692.
    EXPECT_LT(out[3], 32767);

    // In place with the main block as destination.
    std::array<std::int16_t, 8> inPlace = main;
    // Source and destination may be the same buffer.
    mixBlock(inPlace.data(), inPlace.data(), true, nullptr, false, nullptr, false, kFrames);
    EXPECT_EQ(inPlace, main);
}

TEST(ScaleBlock, RoundsHalfAwayFromZeroAndClamps) {
    // Half of 3 is 1.5 and becomes 2, and -1.5 becomes -2, so rounding is symmetric around zero.
    // 20000 at 400 percent would be 80000 and is limited to 32767.
    struct Case {
        std::int16_t in;
        int percent;
        std::int16_t out;
    } cases[] = {{3, 50, 2},          {-3, 50, -2},          {1000, 100, 1000},
                 {20000, 400, 32767}, {-20000, 400, -32768}, {12345, 0, 0}};
    for (const auto& c : cases) {
        std::int16_t frame[2] = {c.in, c.in};
        scaleBlock(frame, frame, 1, c.percent);
        EXPECT_EQ(frame[0], c.out) << c.in << " at " << c.percent;
    }
}

TEST(FadeInFrom, LinearOver64Frames) {
    std::vector<std::int16_t> block(2 * 480, 6400);
    // Each channel starts from its own value. At frame 32 the left is halfway from 0 to 6400, at
    // 3200, and the right halfway from -6400, at 0. Frame 63 is still one step short, and frame 64
    // is untouched.
    fadeInFrom(block.data(), 480, 0, -6400);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], -6400);
    EXPECT_EQ(block[2 * 32], 3200);
    EXPECT_EQ(block[2 * 32 + 1], 0);
    EXPECT_EQ(block[2 * 63], 6300);
    EXPECT_EQ(block[2 * 64], 6400);
}

// Both channels get the same sine. The start offset lets the next block go on in phase; without it
// a seam could click and disturb the filters under test.
std::vector<std::int16_t> sineBlock(double amplitude, double hz, int frames, int start = 0) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(2 * frames));
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2 * M_PI * hz * (i + start) / 48000.0)));
        out[static_cast<std::size_t>(2 * i)] = v;
        out[static_cast<std::size_t>(2 * i + 1)] = v;
    }
    return out;
}

// Averages over the samples of both channels. The block must not be empty, as the sum is divided
// by its size.
double rms(const std::vector<std::int16_t>& block) {
    double sum = 0;
    for (auto s : block) {
        sum += static_cast<double>(s) * s;
    }
    return std::sqrt(sum / static_cast<double>(block.size()));
}

TEST(VoiceProcessor, ConfigurationConstants) {
    VoiceProcessor voice;
    EXPECT_FLOAT_EQ(voice.dcPole(), 0.9975f);
    EXPECT_FLOAT_EQ(voice.smoothing(), 0.35f);
    // Both inputs are limited first: 1000 percent counts as 400 and gives a gain of 4, and noise
    // 150 counts as 100 and gives a strength of 1. Negative values below end up at 0.
    voice.configure(1000, 150, true);
    EXPECT_FLOAT_EQ(voice.gain(), 4.0f);
    EXPECT_FLOAT_EQ(voice.strength(), 1.0f);
    EXPECT_FLOAT_EQ(voice.dcPole(), 0.9965f);
    EXPECT_FLOAT_EQ(voice.smoothing(), 0.45f);
    voice.configure(-5, -1, false);
    EXPECT_FLOAT_EQ(voice.gain(), 0.0f);
    EXPECT_FLOAT_EQ(voice.strength(), 0.0f);
    EXPECT_FLOAT_EQ(voice.dcPole(), 0.999f);
    EXPECT_FLOAT_EQ(voice.smoothing(), 0.0f);
}

TEST(VoiceProcessor, DcBlockerRemovesOffsetAndGainScales) {
    VoiceProcessor voice;
    voice.configure(100, 0, false);
    std::vector<std::int16_t> block(2 * 480, 8000);
    for (int tick = 0; tick < 300; ++tick) {
        // Processing happens in place, so the constant input has to be written again for each
        // block.
        std::fill(block.begin(), block.end(), 8000);
        voice.process(block.data(), 480);
    }
    EXPECT_LT(std::abs(block[958]), 40);  // the DC offset is gone after 3 s

    // Two processors differ only in gain, so whatever their filters do to the tone cancels out in
    // the ratio. At 200 percent the peak is about 8000, well below the limit.
    VoiceProcessor unity;
    unity.configure(200, 0, false);
    VoiceProcessor half;
    half.configure(100, 0, false);
    auto loud = sineBlock(4000, 1000, 480);
    auto soft = loud;
    for (int tick = 0; tick < 10; ++tick) {
        loud = sineBlock(4000, 1000, 480, tick * 480);
        soft = loud;
        unity.process(loud.data(), 480);
        half.process(soft.data(), 480);
    }
    EXPECT_NEAR(rms(loud) / rms(soft), 2.0, 0.02);
}

TEST(VoiceProcessor, NoiseGateAttenuatesSteadyNoiseOnlyWhenEnabled) {
    struct Case {
        int noise;
        bool attenuated;
    } cases[] = {{0, false}, {100, true}};
    for (const auto& c : cases) {
        VoiceProcessor voice;
        voice.configure(100, c.noise, false);
        std::vector<std::int16_t> block;
        double inRms = 0;
        // 500 blocks are 5 s, long enough for the gate to learn the steady tone as its noise
        // floor.
        for (int tick = 0; tick < 500; ++tick) {
            block = sineBlock(60, 3000, 480, tick * 480);  // a low, steady hum
            inRms = rms(block);
            voice.process(block.data(), 480);
        }
        // Only the last block is measured, after the gate has settled.
        const double ratio = rms(block) / inRms;
        if (c.attenuated) {
            EXPECT_LT(ratio, 0.2) << c.noise;
            EXPECT_LT(voice.gateGain(0), 0.2f);
        } else {
            EXPECT_GT(ratio, 0.9) << c.noise;
            EXPECT_FLOAT_EQ(voice.gateGain(0), 1.0f);  // the gate never ran
        }
    }
}

TEST(VoiceProcessor, GateOpensForSpeechAboveTheNoiseFloor) {
    VoiceProcessor voice;
    voice.configure(100, 100, false);
    std::vector<std::int16_t> block;
    for (int tick = 0; tick < 500; ++tick) {
        block = sineBlock(60, 3000, 480, tick * 480);
        voice.process(block.data(), 480);
    }
    EXPECT_LT(voice.gateGain(0), 0.2f);
    // A word well above the hum opens the gate within a few milliseconds
    // (a sustained tone is learnt as the new noise floor later on).
    block = sineBlock(12000, 300, 120);
    voice.process(block.data(), 120);
    // 120 frames are 2.5 ms, less than one cycle of the 300 Hz tone, so the gate has to react
    // before a full period has passed.
    EXPECT_GT(voice.gateGain(0), 0.95f);
}

TEST(VoiceProcessor, ResetRestoresChannelStatesButKeepsConfiguration) {
    VoiceProcessor voice;
    voice.configure(150, 50, true);
    auto block = sineBlock(100, 3000, 480);
    for (int i = 0; i < 100; ++i) {
        voice.process(block.data(), 480);
    }
    // A reset opens the gate again but keeps what configure set: 150 percent is still a gain of
    // 1.5.
    voice.reset();
    EXPECT_FLOAT_EQ(voice.gateGain(0), 1.0f);
    EXPECT_FLOAT_EQ(voice.gain(), 1.5f);
    EXPECT_FLOAT_EQ(voice.dcPole(), 0.9965f);
}

}  // namespace
