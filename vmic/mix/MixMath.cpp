/*
 * Combines, scales and fades blocks of 16-bit samples. Mixing sums the sources as floats, bends
 * the sum with the soft clip and converts it back; the gain shares that final rounding and
 * clamping, while the fade stays in integers.
 */
#include "vmic/mix/MixMath.h"

#include <cmath>
#include <cstring>

namespace vmic {

float softClip(float x) {
    const float knee = 0.95f;
    const float k = 1.0f - knee;  // 0.050000012 in single precision
    const float magnitude = std::fabs(x);
    if (magnitude <= knee) {
        return x;
    }
    // The curve leaves the knee with slope 1, so there is no kink; x = 1.0 gives f = 1 and about
    // 0.975.
    const float f = (magnitude - knee) / k;
    const float bent = knee + k * f / (f + 1.0f);
    return x < 0.0f ? -bent : bent;
}

std::int16_t floatToSample(float value) {
    if (!(value > -32768.0f)) {
        return -32768;
    }
    if (value >= 32767.0f) {
        return 32767;
    }
    return static_cast<std::int16_t>(roundHalfAway(value));
}

void mixBlock(std::int16_t* dst, const std::int16_t* main, bool mainActive,
              const std::int16_t* material, bool materialActive, const std::int16_t* system,
              bool systemActive, int frames) {
    const std::int16_t* sources[3];
    int count = 0;
    if (mainActive && main != nullptr) {
        sources[count++] = main;
    }
    if (materialActive && material != nullptr) {
        sources[count++] = material;
    }
    if (systemActive && system != nullptr) {
        sources[count++] = system;
    }
    const std::size_t samples = static_cast<std::size_t>(frames) * 2;
    if (count == 0) {
        std::memset(dst, 0, samples * sizeof(std::int16_t));
        return;
    }
    if (count == 1) {
        // A lone source passes bit for bit, without the clip or the 32768 to 32767 rescaling.
        if (sources[0] != dst) {
            std::memmove(dst, sources[0], samples * sizeof(std::int16_t));
        }
        return;
    }
    for (std::size_t i = 0; i < samples; ++i) {
        float sum = 0.0f;
        for (int s = 0; s < count; ++s) {
            sum += static_cast<float>(sources[s][i]) / 32768.0f;
        }
        // Two samples of 16384 sum to 1.0, clip to about 0.975 and are stored as 31948. Index i is
        // written only after it was read from each source, so dst may be main.
        dst[i] = floatToSample(softClip(sum) * 32767.0f);
    }
}

void scaleBlock(std::int16_t* dst, const std::int16_t* src, int frames, int percent) {
    const std::size_t samples = static_cast<std::size_t>(frames) * 2;
    const float gain = static_cast<float>(percent) / 100.0f;
    for (std::size_t i = 0; i < samples; ++i) {
        dst[i] = floatToSample(static_cast<float>(src[i]) * gain);
    }
}

void fadeInFrom(std::int16_t* block, int frames, std::int16_t fromLeft, std::int16_t fromRight) {
    const int length = frames < 64 ? frames : 64;
    for (int j = 0; j < length; ++j) {
        // The divisor stays 64 for shorter blocks, which therefore end partway through the fade.
        // From 6400 towards 0, j = 16 gives 6400 * 48 / 64 = 4800.
        block[2 * j] = static_cast<std::int16_t>((fromLeft * (64 - j) + block[2 * j] * j) / 64);
        block[2 * j + 1] =
            static_cast<std::int16_t>((fromRight * (64 - j) + block[2 * j + 1] * j) / 64);
    }
}

}  // namespace vmic
