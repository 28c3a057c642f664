/*
 * Checks the audio helpers against exact sample values: the conversion to 16 bits, the microphone
 * gain with its limiter, the two-input mix and the ring that buffers stereo frames. The first
 * three are free functions, and the state carried from one mix to the next is the gain, which the
 * test owns and passes back in. The ring tests number their frames with a ramp, so the value of a
 * frame read back tells which frame it was.
 */
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "livestream/encoders/audio/AudioMix.h"
#include "livestream/encoders/audio/PcmRing.h"

namespace livestream {
namespace {

TEST(AudioMix, SaturationToSixteenBits) {
    struct Case {
        double in;
        std::int16_t out;
    };
    // A value that is not finite becomes silence, not a full-scale sample: infinity gives 0 while
    // the finite 40000 stops at 32767.
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {40000.0, 32767},
        {32767.0, 32767},
        {-32768.0, -32768},
        {-1e9, -32768},
        {8191.75, 8192},
        {-2.5, -2},  // round half to even, the default mode
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saturateToInt16(c.in), c.out) << c.in;
    }
}

TEST(AudioMix, MicrophoneGainAndSoftLimiter) {
    struct Case {
        const char* what;
        double gain;
        bool muted;
        std::int16_t in;
        std::int16_t out;
    };
    // Doubling 16384 gives 32768, which the limiter bends down to 30024 where plain saturation
    // would give 32767. At four times, both extremes pass the 1.25 clamp and end at the same
    // magnitude, 31471.
    const Case cases[] = {
        {"unity passes unchanged", 1.0, false, 32767, 32767},
        {"within a millionth of unity", 1.0000005, false, -32768, -32768},
        {"half", 0.5, false, 16384, 8192},
        {"double reaches the knee", 2.0, false, 16384, 30024},
        {"four times clamps at 1.25", 4.0, false, 32767, 31471},
        {"four times, negative", 4.0, false, -32768, -31471},
        {"below the knee", 1.5, false, 1000, 1500},
        {"muted", 1.0, true, 20000, 0},
        {"gain 0", 0.0, false, 20000, 0},
    };
    for (const Case& c : cases) {
        std::int16_t sample = c.in;
        applyMicrophoneGain(&sample, 1, c.gain, c.muted);
        EXPECT_EQ(sample, c.out) << c.what;
    }
}

TEST(AudioMix, PeakFollowingMix) {
    std::array<std::int16_t, kBlockSamples> source{};
    std::array<std::int16_t, kBlockSamples> microphone{};
    std::array<std::int16_t, kBlockSamples> output{};
    double gain = 1.0;

    // Phone and microphone sum to 40000 at one position: the gain drops at
    // once to 32700/40000.
    source[10] = 30000;
    microphone[10] = 10000;
    microphone[11] = 100;
    mixBlock(source.data(), microphone.data(), output.data(), output.size(), &gain);
    EXPECT_DOUBLE_EQ(gain, 32700.0 / 40000.0);
    EXPECT_EQ(output[10], saturateToInt16(40000.0 * 0.8175));
    // One gain covers the whole block, so the quiet neighbour is scaled too: 100 * 0.8175 = 81.75
    // gives 82.
    EXPECT_EQ(output[11], saturateToInt16(100 * 0.8175));

    // A quiet block: the gain recovers by 2% of the remaining distance.
    source[10] = 1000;
    microphone[10] = 1000;
    mixBlock(source.data(), microphone.data(), output.data(), output.size(), &gain);
    // The block's peak is now 2000, so nothing holds the gain down: 0.8175 + 0.1825 * 0.02 =
    // 0.82115.
    EXPECT_DOUBLE_EQ(gain, 0.8175 + (1.0 - 0.8175) * 0.02);

    // A silent microphone: the output is the phone's block and the gain 1.
    microphone.fill(0);
    source[3] = -123;
    mixBlock(source.data(), microphone.data(), output.data(), output.size(), &gain);
    // Equality shows that the gain of 0.82115 left by the last block is not applied here; it would
    // have shrunk the phone's samples.
    EXPECT_EQ(output, source);
    EXPECT_EQ(gain, 1.0);
}

// Builds interleaved stereo: the first channel counts up from `first`, modulo 30000 to stay within
// 16 bits, and the second is its negative.
std::vector<std::int16_t> rampFrames(std::size_t frames, int first) {
    std::vector<std::int16_t> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[2 * i] = static_cast<std::int16_t>((first + static_cast<int>(i)) % 30000);
        samples[2 * i + 1] = static_cast<std::int16_t>(-samples[2 * i]);
    }
    return samples;
}

TEST(PcmRing, OverflowOverwritesTheOldestFrames) {
    struct Case {
        const char* what;
        std::size_t before;
        std::size_t block;
        std::size_t buffered;
        int firstKept;  // ramp value of the oldest frame left
    };
    constexpr std::size_t n = PcmRing::kCapacityFrames;
    // Once the ring overflows, the oldest frame left is before + block - capacity, for example
    // 95000 + 2000 - 96000 = 1000.
    const Case cases[] = {
        {"fits", 1000, 2000, 3000, 0},
        {"95,000 buffered and 2,000 arrive", 95000, 2000, n, 1000},
        {"a block of the ring's size", 500, n, n, 500},
        {"a block larger than the ring keeps its end", 500, n + 4000, n, 500 + 4000},
    };
    for (const Case& c : cases) {
        PcmRing ring;
        ring.allocate();
        const auto first = rampFrames(c.before, 0);
        ring.append(first.data(), c.before);
        const auto second = rampFrames(c.block, static_cast<int>(c.before));
        ring.append(second.data(), c.block);
        EXPECT_EQ(ring.bufferedFrames(), c.buffered) << c.what;
        std::int16_t oldest[2] = {};
        ASSERT_EQ(ring.take(oldest, 1), 1u) << c.what;
        EXPECT_EQ(oldest[0], static_cast<std::int16_t>(c.firstKept % 30000)) << c.what;
    }
}

TEST(PcmRing, TakesAcrossTheWrapAndIgnoresAppendsWhenReleased) {
    PcmRing ring;
    ring.append(rampFrames(10, 0).data(), 10);
    EXPECT_EQ(ring.bufferedFrames(), 0u);
    ring.allocate();
    constexpr std::size_t n = PcmRing::kCapacityFrames;
    // Filling and draining all but 100 frames moves the ring's positions to 100 short of the end,
    // so the next 300 frames split into 100 there and 200 at the start.
    auto filler = rampFrames(n - 100, 0);
    ring.append(filler.data(), filler.size() / 2);
    std::vector<std::int16_t> scratch((n - 100) * 2);
    ASSERT_EQ(ring.take(scratch.data(), n - 100), n - 100);
    const auto wrapped = rampFrames(300, 7);
    ring.append(wrapped.data(), 300);
    std::vector<std::int16_t> out(600);
    // Asking for more than is buffered takes what there is; `out` has room for just those 300
    // frames.
    EXPECT_EQ(ring.take(out.data(), 1024), 300u);
    EXPECT_EQ(out, wrapped);
    EXPECT_EQ(ring.take(out.data(), 1), 0u);
    ring.release();
    EXPECT_FALSE(ring.allocated());
}

}  // namespace
}  // namespace livestream
