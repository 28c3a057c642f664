/*
 * Checks the resampler that absorbs clock drift by squeezing 481 input frames into a 480-frame
 * block or spreading 479 or 478 frames over one. The filter table is tested first, since both
 * directions are judged by the accuracy it allows. Constants, ramps and sines then go through
 * compress and stretch, which overwrite the block they are given. Samples are interleaved stereo,
 * so frame i sits at indexes 2 * i and 2 * i + 1.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "vmic/mix/DriftInterpolator.h"

namespace {

using namespace vmic;

TEST(SincTable, RowsHaveUnitGainAndTheHalfPhaseIsSymmetric) {
    const SincTable& table = SincTable::instance();
    EXPECT_EQ(&table, &SincTable::instance());
    for (int k = 1; k < kSincPhases; ++k) {
        double sum = 0;
        for (int n = 0; n < kSincTaps; ++n) {
            // The taps of a row must add up to one, or the level would change with the phase and
            // modulate the signal.
            sum += table.row(k)[n];
        }
        EXPECT_NEAR(sum, 1.0, 1e-5) << k;
    }
    // Phase 240/480 sits half-way between taps 23 and 24.
    const float* half = table.row(240);
    for (int n = 0; n < kSincTaps / 2; ++n) {
        EXPECT_NEAR(half[n], half[kSincTaps - 1 - n], 1e-6f) << n;
    }
    // The largest tap is the nearest input frame.
    const float* early = table.row(1);
    // Row 1 lies just 1/480 of a frame from an input frame, so nearly the whole weight belongs to
    // the centre tap.
    EXPECT_GT(early[kSincCentre], 0.99f);
}

std::vector<std::int16_t> constantFrames(int frames, std::int16_t value) {
    return std::vector<std::int16_t>(static_cast<std::size_t>(2 * frames), value);
}

TEST(DriftInterpolator, CompressOfAConstantStaysConstant) {
    // The two extremes are included because a slight overshoot of the filter at full scale would
    // wrap to the opposite sign if it were not clamped.
    for (const std::int16_t c :
         {std::int16_t{0}, std::int16_t{1234}, std::int16_t{-32768}, std::int16_t{32767}}) {
        auto block = constantFrames(480, c);
        // The filter reaches beyond the block, so compress takes 24 frames of history, the one
        // extra frame to absorb, and 24 frames that follow it.
        const auto before = constantFrames(24, c);
        const auto next = constantFrames(1, c);
        const auto after = constantFrames(24, c);
        DriftInterpolator::compress(block.data(), before.data(), next.data(), after.data());
        for (std::size_t i = 0; i < block.size(); ++i) {
            ASSERT_NEAR(block[i], c, 1) << i;
        }
    }
}

TEST(DriftInterpolator, StretchKeepsTheEdges) {
    for (const int count : {479, 478}) {
        std::vector<std::int16_t> block(2 * 480);
        for (int i = 0; i < count; ++i) {
            // The steepest value is 10 * 478 = 4780, far from the 16-bit limits, so clipping
            // cannot affect the ramp.
            block[static_cast<std::size_t>(2 * i)] = static_cast<std::int16_t>(10 * i);
            block[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::int16_t>(-10 * i);
        }
        // Stretch works in place, so the input has to be copied first for the edge checks.
        const auto input = block;
        DriftInterpolator::stretch(block.data(), count);
        for (int i = 0; i < 24; ++i) {
            EXPECT_EQ(block[static_cast<std::size_t>(2 * i)],
                      input[static_cast<std::size_t>(2 * i)])
                << i;
        }
        // The last output frame must be the last input frame, so the next block joins without a
        // jump: for 478 frames, output 479 equals input 477, which is 4770.
        EXPECT_EQ(block[2 * 479], input[static_cast<std::size_t>(2 * (count - 1))]) << count;
        EXPECT_EQ(block[2 * 479 + 1], input[static_cast<std::size_t>(2 * (count - 1) + 1)])
            << count;
        // A ramp stays a (slightly slower) monotone ramp.
        for (int i = 1; i < 480; ++i) {
            EXPECT_GE(block[static_cast<std::size_t>(2 * i)],
                      block[static_cast<std::size_t>(2 * i - 2)])
                << i;
        }
    }
    std::vector<std::int16_t> untouched(2 * 480, 7);
    // A count of 300 is not a stretch the interpolator performs, and the block must come back
    // unchanged.
    DriftInterpolator::stretch(untouched.data(), 300);
    EXPECT_EQ(untouched, std::vector<std::int16_t>(2 * 480, 7));
}

// Takes a fractional or negative frame, so it can give the exact signal between samples and before
// the block.
double sineAt(double amplitude, double hz, double frame) {
    return amplitude * std::sin(2 * M_PI * hz * frame / 48000.0);
}

// A sine through the interpolator stays the same sine, resampled: every
// output frame matches the analytic signal at its input position.
TEST(DriftInterpolator, SineKeepsItsFrequencyThroughCompressAndStretch) {
    const double amplitude = 12000;
    for (const double hz : {100.0, 1000.0, 5000.0}) {
        std::vector<std::int16_t> before(2 * 24);
        std::vector<std::int16_t> block(2 * 480);
        std::vector<std::int16_t> next(2);
        std::vector<std::int16_t> after(2 * 24);
        // The index is the place in the vector and the frame is the time on the sine; keeping them
        // apart lets four buffers hold one continuous signal.
        auto put = [&](std::vector<std::int16_t>& v, int index, double frame) {
            const auto s = static_cast<std::int16_t>(std::lround(sineAt(amplitude, hz, frame)));
            v[static_cast<std::size_t>(2 * index)] = s;
            v[static_cast<std::size_t>(2 * index + 1)] = static_cast<std::int16_t>(-s);
        };
        for (int i = 0; i < 24; ++i) {
            // History covers frames -24 to -1, the block 0 to 479, next is 480 and after runs from
            // 481 to 504, without a gap.
            put(before, i, i - 24);
            put(after, i, 481 + i);
        }
        for (int i = 0; i < 480; ++i) {
            put(block, i, i);
        }
        put(next, 0, 480);
        DriftInterpolator::compress(block.data(), before.data(), next.data(), after.data());
        double worst = 0;
        for (int k = 0; k < 480; ++k) {
            // Output k reads the input at k * 481 / 480: frame 0 stays at 0 and frame 240 reads at
            // 240.5.
            const double expected = sineAt(amplitude, hz, k + k / 480.0);
            worst = std::max(worst, std::abs(block[static_cast<std::size_t>(2 * k)] - expected));
            ASSERT_EQ(block[static_cast<std::size_t>(2 * k + 1)],
                      -block[static_cast<std::size_t>(2 * k)]);
        }
        EXPECT_LT(worst, amplitude * 0.002) << hz << " Hz compress";

        // Stretch 479 -> 480: positions p/480 as the delay grows to one frame.
        std::vector<std::int16_t> stretched(2 * 480);
        for (int i = 0; i < 479; ++i) {
            put(stretched, i, i);
        }
        DriftInterpolator::stretch(stretched.data(), 479);
        worst = 0;
        // Leaves out 24 frames at either edge, so the delay grows over 431 output frames.
        const int span = 479 - 48;
        for (int i = 0; i < 456; ++i) {
            // The delay is in 1/480 of a frame, rounded to nearest, and stays at 480 once the span
            // is passed. For i = 215 it is 239, so output frame 239 reads at about 238.502.
            const long delay = (480L * std::min(i, span) + span / 2) / span;
            const double position = (480.0 * (24 + i) - static_cast<double>(delay)) / 480.0;
            worst = std::max(worst, std::abs(stretched[static_cast<std::size_t>(2 * (24 + i))] -
                                             sineAt(amplitude, hz, position)));
        }
        EXPECT_LT(worst, amplitude * 0.002) << hz << " Hz stretch";
    }
}

}  // namespace
