#pragma once

#include <cstddef>
#include <cstdint>

// The sample arithmetic of the live-stream audio capture, one 10 ms block
// (480 stereo frames, 960 samples) at a time: the microphone's gain with a
// soft limiter, and the sum of the phone's sound and the microphone under a
// peak-following gain. Pure functions.
namespace livestream {

inline constexpr int kBlockFrames = 480;
inline constexpr int kBlockSamples = 2 * kBlockFrames;

// 0 for NaN or infinity; 32767 / -32768 beyond the range; otherwise the
// nearest integer in the current rounding mode.
std::int16_t saturateToInt16(double x);

// Applies gain `gain` to `samples` in place: silence when muted or gain <= 0;
// unchanged when the gain is within 0.000001 of 1; otherwise the scaled
// sample in -1..1 terms passes a soft knee above 0.88 (input clamped at
// 1.25), so the loudest result is 31471.
void applyMicrophoneGain(std::int16_t* samples, std::size_t count, double gain, bool muted);

// Mixes `source` and `microphone` into `output`. With any microphone sample
// not 0 the sum is scaled by `mixGain`, which drops at once to keep the
// block's peak at 32700 and recovers by 2% of the remaining distance per
// block; with a silent microphone the output is the source and the gain
// returns to 1.
void mixBlock(const std::int16_t* source, const std::int16_t* microphone, std::int16_t* output,
              std::size_t count, double* mixGain);

}  // namespace livestream
