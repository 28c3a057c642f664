#pragma once

#include <cstdint>

// Sample arithmetic of the mixer: the soft clip, the block mix, gains and
// the linear ramps that smooth every cut. Blocks are interleaved signed
// 16-bit stereo.
namespace vmic {

// Leaves |x| <= 0.95 unchanged; above, bends towards 1.0:
// sign(x) * (0.95 + k * f / (f + 1)), f = (|x| - 0.95) / k, k = 1 - 0.95
// in single precision.
float softClip(float x);

// Rounds half away from zero (exact for the sample range; cheaper than
// lroundf on the audio path).
inline long roundHalfAway(float value) {
    const double d = value;
    return d >= 0.0 ? static_cast<long>(d + 0.5) : -static_cast<long>(0.5 - d);
}

// float -> sample: round half away from zero, clamp to the 16-bit range.
std::int16_t floatToSample(float value);

// dst = mix of the sources whose flag is set and pointer non-null:
// none -> silence, one -> copy, two or three -> soft-clipped sum.
// dst may alias `main`.
void mixBlock(std::int16_t* dst, const std::int16_t* main, bool mainActive,
              const std::int16_t* material, bool materialActive, const std::int16_t* system,
              bool systemActive, int frames);

// Every sample x -> round(clamp(x * percent / 100)); dst may alias src.
void scaleBlock(std::int16_t* dst, const std::int16_t* src, int frames, int percent);

// Fades the first 64 frames from `fromLeft/Right`:
// sample = (from * (64 - j) + sample * j) / 64, truncating.
void fadeInFrom(std::int16_t* block, int frames, std::int16_t fromLeft, std::int16_t fromRight);

// One step of a linear ramp: ((length - remaining) * sample + remaining * from)
// / length, truncating toward zero.
inline std::int16_t rampSample(int sample, int from, int remaining, int length) {
    return static_cast<std::int16_t>((static_cast<std::int64_t>(length - remaining) * sample +
                                      static_cast<std::int64_t>(remaining) * from) /
                                     length);
}

}  // namespace vmic
