#pragma once

#include <cstdint>

#include "platform/audio/AudioTypes.h"

// Reading the samples of a capture endpoint's device format. Only the first
// two channels count; a mono device feeds both sides.
namespace platform::audio {

// Whether a capture device format can be read: channels >= 1, rate >= 1,
// whole bytes, block = channels x bytes per sample, float of 4 or 8 bytes
// or integer PCM of 1 to 4 bytes.
bool isSupportedCaptureFormat(const AudioFormat& format);

// One sample at `p` as float: 8-bit unsigned (v - 128) / 128, 16-bit v /
// 32768, 24-bit v / 2^23, 32-bit integer v / 2^31, 32-bit float as is when
// finite (else 0), 64-bit float clamped to -1..1 when finite (else 0).
float readSample(const std::uint8_t* p, const AudioFormat& format);

// `frames` device frames -> interleaved float stereo (silent or no data:
// zeros).
void convertToStereoFloat(const std::uint8_t* data, std::uint32_t frames, bool silent,
                          const AudioFormat& format, float* out);

}  // namespace platform::audio
