#pragma once

#include <cstddef>
#include <cstdint>

// Speaker level applied to played samples.
namespace media {

// Scales `byteCount` / 2 signed 16-bit samples by `volumePercent` / 100,
// clamped to 0..1 (levels above 100 play unchanged): each sample becomes
// trunc(sample * gain), saturated. Nothing for null samples or fewer than 2
// bytes. Real-time safe.
void applySpeakerVolume(std::int16_t* samples, std::size_t byteCount, int volumePercent);

}  // namespace media
