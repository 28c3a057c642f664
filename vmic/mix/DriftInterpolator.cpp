/*
 * Turns 481, 479 or 478 stereo frames into a 480-frame block by weighing 48 neighbouring input
 * frames at each fractional position. Both block routines first split the samples into separate
 * float channels, so they can overwrite the block while still using its old contents. Each
 * interpolated frame then picks a table row by its phase in 480ths and is rounded and clamped back
 * to 16 bits.
 */
#include "vmic/mix/DriftInterpolator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "vmic/mix/MixMath.h"

namespace vmic {

namespace {

std::int16_t toSample(float y) {
    // The negated test also catches NaN, which becomes -32768 instead of reaching an undefined
    // float-to-integer cast.
    if (!(y > -32768.0f)) {
        return -32768;
    }
    if (y > 32767.0f) {
        return 32767;
    }
    return static_cast<std::int16_t>(roundHalfAway(y));
}

}  // namespace

SincTable::SincTable() {
    const double pi = std::numbers::pi;
    for (int k = 1; k < kSincPhases; ++k) {
        double values[kSincTaps];
        double sum = 0.0;
        for (int n = 0; n < kSincTaps; ++n) {
            // With k from 1 to 479, x is never a whole number, so the division by pi * x cannot
            // hit zero. |x| stays under 24, where the window falls to 0.42 - 0.5 + 0.08 = 0.
            const double x =
                static_cast<double>(n - kSincCentre) - static_cast<double>(k) / kSincPhases;
            const double window = 0.42 + 0.5 * std::cos(2.0 * pi * x / kSincTaps) +
                                  0.08 * std::cos(4.0 * pi * x / kSincTaps);
            values[n] = window * std::sin(pi * x) / (pi * x);
            sum += values[n];
        }
        auto& row = rows_[static_cast<std::size_t>(k - 1)];
        for (int n = 0; n < kSincTaps; ++n) {
            row[static_cast<std::size_t>(n)] = static_cast<float>(values[n] / sum);
        }
    }
}

const SincTable& SincTable::instance() {
    static const SincTable table;
    return table;
}

namespace {

// Sum of 48 products in eight independent single-precision lanes.
float dot48(const float* x, const float* row) {
    // Float addition is not associative, so the lanes and the pairing of their sums fix the order
    // and thus the result. The tap count must stay a multiple of 8.
    float lanes[8] = {};
    for (int n = 0; n < kSincTaps; n += 8) {
        for (int j = 0; j < 8; ++j) {
            lanes[j] += x[n + j] * row[n + j];
        }
    }
    return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) +
           ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

// Splits interleaved stereo frames into two float channels.
void deinterleave(const std::int16_t* frames, int count, float* left, float* right) {
    for (int i = 0; i < count; ++i) {
        left[i] = static_cast<float>(frames[2 * i]);
        right[i] = static_cast<float>(frames[2 * i + 1]);
    }
}

}  // namespace

void DriftInterpolator::interpolate(const std::int16_t* input, int m, int k,
                                    std::int16_t* outFrame) {
    float left[kSincTaps];
    float right[kSincTaps];
    deinterleave(input + 2 * (m - kSincCentre), kSincTaps, left, right);
    const float* row = SincTable::instance().row(k);
    outFrame[0] = toSample(dot48(left, row));
    outFrame[1] = toSample(dot48(right, row));
}

void DriftInterpolator::compress(std::int16_t* block, const std::int16_t* before,
                                 const std::int16_t* next, const std::int16_t* after) {
    // before (24) | block (480) | next (1) | after (24) = 529 frames.
    constexpr int kLength = kInterpolatorMargin + kBlockFrames + 1 + kInterpolatorMargin;
    float left[kLength];
    float right[kLength];
    deinterleave(before, kInterpolatorMargin, left, right);
    deinterleave(block, kBlockFrames, left + kInterpolatorMargin, right + kInterpolatorMargin);
    deinterleave(next, 1, left + kInterpolatorMargin + kBlockFrames,
                 right + kInterpolatorMargin + kBlockFrames);
    deinterleave(after, kInterpolatorMargin, left + kInterpolatorMargin + kBlockFrames + 1,
                 right + kInterpolatorMargin + kBlockFrames + 1);
    const SincTable& table = SincTable::instance();
    // Output frame 0 stays; frame k sits at input position k + k/480, whose
    // taps start at input frame k - 23 (index k + 1 of the laid-out input).
    for (int k = 1; k < kBlockFrames; ++k) {
        // This equals k + 1, so the last frame, k = 479, reads indices 480 to 527 of the 529.
        const int first = kInterpolatorMargin + k - kSincCentre;
        block[2 * k] = toSample(dot48(left + first, table.row(k)));
        block[2 * k + 1] = toSample(dot48(right + first, table.row(k)));
    }
}

void DriftInterpolator::stretch(std::int16_t* block, int count) {
    if (count != kBlockFrames - 1 && count != kBlockFrames - 2) {
        return;
    }
    const int added = kBlockFrames - count;
    const int span = count - 2 * kInterpolatorMargin;
    float left[kBlockFrames];
    float right[kBlockFrames];
    deinterleave(block, count, left, right);
    // Whole-frame copies can come from earlier positions that the loop has already overwritten in
    // block, hence the untouched copy.
    std::int16_t input[2 * kBlockFrames];
    std::memcpy(input, block, sizeof(std::int16_t) * 2 * static_cast<std::size_t>(count));
    const SincTable& table = SincTable::instance();
    for (int i = 0; i < kBlockFrames - kInterpolatorMargin; ++i) {
        const int outFrame = kInterpolatorMargin + i;
        // The delay, in 480ths of a frame, rises from 0 to 480 * added and then holds. For count
        // 479, span is 431: at i = 215 it is (103200 + 215) / 431 = 239, so output frame 239 reads
        // position 238 + 241/480.
        const std::int64_t delay =
            (static_cast<std::int64_t>(kSincPhases) * added * std::min(i, span) + span / 2) / span;
        const std::int64_t p = static_cast<std::int64_t>(kSincPhases) * outFrame - delay;
        const int m = static_cast<int>(p / kSincPhases);
        const int k = static_cast<int>(p % kSincPhases);
        // Phase 0 has no table row. This branch also serves the tail: once i reaches span, each
        // output frame is the input frame `added` places earlier, so the taps never run past
        // count.
        if (k == 0) {
            block[2 * outFrame] = input[2 * m];
            block[2 * outFrame + 1] = input[2 * m + 1];
        } else {
            block[2 * outFrame] = toSample(dot48(left + m - kSincCentre, table.row(k)));
            block[2 * outFrame + 1] = toSample(dot48(right + m - kSincCentre, table.row(k)));
        }
    }
}

}  // namespace vmic
