#pragma once

#include <cstdint>

#include "platform/audio/AudioTypes.h"
#include "platform/audio/CaptureSamples.h"

// Conversion of capture device frames to the mixer's format. Only the first
// two channels count; mono feeds both sides.
namespace vmic {

using platform::audio::convertToStereoFloat;
using platform::audio::isSupportedCaptureFormat;

// frames device frames -> signed 16-bit stereo (16-bit stereo is copied;
// else each side clamped to -1..1, x 32768, rounded, clamped). Silent
// packets give zeros.
void convertToStereo16(const std::uint8_t* data, std::uint32_t frames, bool silent,
                       const platform::audio::AudioFormat& format, std::int16_t* out);

}  // namespace vmic
