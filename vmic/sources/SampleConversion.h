#pragma once

#include <cstdint>

#include "platform/audio/AudioTypes.h"

// Conversion of capture device frames to the mixer's format. Only the first
// two channels count; mono feeds both sides.
namespace vmic {

// Whether a capture device format can be read: channels >= 1, rate >= 1,
// whole bytes, block = channels x bytes per sample, float of 4 or 8 bytes
// or integer PCM of 1 to 4 bytes.
bool isSupportedCaptureFormat(const platform::audio::AudioFormat& format);

// One sample at `p` as float: 8-bit unsigned (v - 128) / 128, 16-bit v /
// 32768, 24-bit v / 2^23, 32-bit integer v / 2^31, 32-bit float as is when
// finite (else 0), 64-bit float clamped to -1..1 when finite (else 0).
float readSample(const std::uint8_t* p, const platform::audio::AudioFormat& format);

// frames device frames -> signed 16-bit stereo (16-bit stereo is copied;
// else each side clamped to -1..1, x 32768, rounded, clamped). Silent
// packets give zeros.
void convertToStereo16(const std::uint8_t* data, std::uint32_t frames, bool silent,
                       const platform::audio::AudioFormat& format, std::int16_t* out);

// frames device frames -> float stereo (silent: zeros).
void convertToStereoFloat(const std::uint8_t* data, std::uint32_t frames, bool silent,
                          const platform::audio::AudioFormat& format, float* out);

}  // namespace vmic
