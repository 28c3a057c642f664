/*
 * Scales 16-bit samples in place through float, without allocating or locking.
 */
#include "media/audio/SpeakerVolume.h"

#include <algorithm>
#include <cmath>

namespace media {

void applySpeakerVolume(std::int16_t* samples, std::size_t byteCount, int volumePercent) {
    if (samples == nullptr || byteCount < 2) {
        return;
    }
    const float gain = std::clamp(static_cast<float>(volumePercent) / 100.0f, 0.0f, 1.0f);
    // An odd last byte is left untouched.
    const std::size_t count = byteCount / 2;
    for (std::size_t i = 0; i < count; ++i) {
        // Rounds toward zero: at 50 percent, -3 gives -1.5, stored as -1.
        const float scaled = std::trunc(static_cast<float>(samples[i]) * gain);
        samples[i] = static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
    }
}

}  // namespace media
