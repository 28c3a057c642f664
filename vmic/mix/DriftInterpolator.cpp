#include "vmic/mix/DriftInterpolator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vmic {

namespace {

std::int16_t toSample(float y) {
    if (!(y > -32768.0f)) {
        return -32768;
    }
    if (y > 32767.0f) {
        return 32767;
    }
    return static_cast<std::int16_t>(std::lround(y));
}

}  // namespace

SincTable::SincTable() {
    const double pi = std::numbers::pi;
    for (int k = 1; k < kSincPhases; ++k) {
        double values[kSincTaps];
        double sum = 0.0;
        for (int n = 0; n < kSincTaps; ++n) {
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

void DriftInterpolator::interpolate(const std::int16_t* input, int m, int k,
                                    std::int16_t* outFrame) {
    const float* row = SincTable::instance().row(k);
    float left = 0.0f;
    float right = 0.0f;
    const std::int16_t* first = input + 2 * (m - kSincCentre);
    for (int n = 0; n < kSincTaps; ++n) {
        left += static_cast<float>(first[2 * n]) * row[n];
        right += static_cast<float>(first[2 * n + 1]) * row[n];
    }
    outFrame[0] = toSample(left);
    outFrame[1] = toSample(right);
}

void DriftInterpolator::compress(std::int16_t* block, const std::int16_t* before,
                                 const std::int16_t* next, const std::int16_t* after) {
    // before (24) | block (480) | next (1) | after (24) = 529 frames.
    std::int16_t input[2 * (kInterpolatorMargin + kBlockFrames + 1 + kInterpolatorMargin)];
    std::memcpy(input, before, sizeof(std::int16_t) * 2 * kInterpolatorMargin);
    std::memcpy(input + 2 * kInterpolatorMargin, block, sizeof(std::int16_t) * 2 * kBlockFrames);
    std::memcpy(input + 2 * (kInterpolatorMargin + kBlockFrames), next, sizeof(std::int16_t) * 2);
    std::memcpy(input + 2 * (kInterpolatorMargin + kBlockFrames + 1), after,
                sizeof(std::int16_t) * 2 * kInterpolatorMargin);
    const std::int16_t* origin = input + 2 * kInterpolatorMargin;
    // Output frame 0 stays; frame k sits at input position k + k/480.
    for (int k = 1; k < kBlockFrames; ++k) {
        interpolate(origin, k, k, block + 2 * k);
    }
}

void DriftInterpolator::stretch(std::int16_t* block, int count) {
    if (count != kBlockFrames - 1 && count != kBlockFrames - 2) {
        return;
    }
    const int added = kBlockFrames - count;
    const int span = count - 2 * kInterpolatorMargin;
    std::int16_t input[2 * kBlockFrames];
    std::memcpy(input, block, sizeof(std::int16_t) * 2 * static_cast<std::size_t>(count));
    for (int i = 0; i < kBlockFrames - kInterpolatorMargin; ++i) {
        const int outFrame = kInterpolatorMargin + i;
        const std::int64_t delay =
            (static_cast<std::int64_t>(kSincPhases) * added * std::min(i, span) + span / 2) / span;
        const std::int64_t p = static_cast<std::int64_t>(kSincPhases) * outFrame - delay;
        const int m = static_cast<int>(p / kSincPhases);
        const int k = static_cast<int>(p % kSincPhases);
        if (k == 0) {
            block[2 * outFrame] = input[2 * m];
            block[2 * outFrame + 1] = input[2 * m + 1];
        } else {
            interpolate(input, m, k, block + 2 * outFrame);
        }
    }
}

}  // namespace vmic
