/*
 * Shapes blocks of 16-bit samples in floating point and rounds them back with saturation. The
 * microphone first passes its gain and a soft knee, then is summed with the source under a gain
 * that the caller keeps between blocks.
 */
#include "livestream/encoders/audio/AudioMix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace livestream {

namespace {

constexpr double kKnee = 0.88;
constexpr double kKneeRange = 0.12;
constexpr double kClamp = 1.25;
constexpr double kMixPeak = 32700.0;
constexpr double kRecovery = 0.02;

double softKnee(double x) {
    if (x > kClamp) {
        x = kClamp;
    } else if (x < -kClamp) {
        x = -kClamp;
    }
    if (x > kKnee) {
        // The curve meets the straight part at 0.88 without a jump. At the clamp it gives 0.88 +
        // 0.12 * (1 - exp(-1.11)), about 0.9604, which times 32767 is 31471.
        return kKnee + kKneeRange * (1.0 - std::exp(-3.0 * (x - kKnee)));
    }
    if (x < -kKnee) {
        return -kKnee - kKneeRange * (1.0 - std::exp(-3.0 * (-x - kKnee)));
    }
    return x;
}

}  // namespace

std::int16_t saturateToInt16(double x) {
    // NaN fails both range comparisons below and would otherwise reach lrint().
    if (!std::isfinite(x)) {
        return 0;
    }
    if (x >= 32767.0) {
        return 32767;
    }
    if (x <= -32768.0) {
        return -32768;
    }
    return static_cast<std::int16_t>(std::lrint(x));
}

void applyMicrophoneGain(std::int16_t* samples, std::size_t count, double gain, bool muted) {
    if (muted || gain <= 0.0) {
        std::memset(samples, 0, count * sizeof(std::int16_t));
        return;
    }
    if (std::abs(gain - 1.0) < 0.000001) {
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double x = (static_cast<double>(samples[i]) * gain) / 32768.0;
        samples[i] = saturateToInt16(softKnee(x) * 32767.0);
    }
}

void mixBlock(const std::int16_t* source, const std::int16_t* microphone, std::int16_t* output,
              std::size_t count, double* mixGain) {
    int peak = 0;
    bool microphonePresent = false;
    for (std::size_t i = 0; i < count; ++i) {
        // Summed as int, since two samples can reach -65536.
        peak = std::max(peak, std::abs(int{source[i]} + int{microphone[i]}));
        microphonePresent = microphonePresent || microphone[i] != 0;
    }
    if (!microphonePresent) {
        std::memcpy(output, source, count * sizeof(std::int16_t));
        *mixGain = 1.0;
        return;
    }
    // A peak of 40000 gives a target of 0.8175.
    const double target = peak > kMixPeak ? kMixPeak / peak : 1.0;
    // Falling is immediate, rising gradual: from 0.5 towards 1.0 the next block gets 0.51.
    if (*mixGain > target) {
        *mixGain = target;
    } else {
        *mixGain += (target - *mixGain) * kRecovery;
    }
    *mixGain = std::clamp(*mixGain, 0.0, 1.0);
    for (std::size_t i = 0; i < count; ++i) {
        output[i] = saturateToInt16((static_cast<double>(microphone[i]) + source[i]) * *mixGain);
    }
}

}  // namespace livestream
