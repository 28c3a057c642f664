/*
 * Turns packets of a capture device into 16-bit stereo: zeros for silent or missing data, a plain
 * copy for 16-bit stereo and sample-by-sample conversion for the rest.
 */
#include "vmic/sources/SampleConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vmic/mix/MixMath.h"

namespace vmic {

using platform::audio::AudioFormat;
using platform::audio::readSample;
using platform::audio::SampleEncoding;

void convertToStereo16(const std::uint8_t* data, std::uint32_t frames, bool silent,
                       const AudioFormat& f, std::int16_t* out) {
    if (silent || data == nullptr) {
        std::memset(out, 0, static_cast<std::size_t>(frames) * 4);
        return;
    }
    if (f.encoding == SampleEncoding::Pcm && f.bitsPerSample == 16 && f.channels == 2) {
        std::memcpy(out, data, static_cast<std::size_t>(frames) * 4);
        return;
    }
    // The right sample lies this far after the left, and blockAlign steps over further channels: 2
    // and 12 bytes for six 16-bit channels.
    const int bytes = f.bitsPerSample / 8;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::uint8_t* frame =
            data + static_cast<std::size_t>(i) * static_cast<std::size_t>(f.blockAlign);
        const float left = readSample(frame, f);
        const float right = f.channels >= 2 ? readSample(frame + bytes, f) : left;
        // 1.0 becomes 32768, one too many for 16 bits, so floatToSample has to limit it to 32767.
        out[2 * i] = floatToSample(std::clamp(left, -1.0f, 1.0f) * 32768.0f);
        out[2 * i + 1] = floatToSample(std::clamp(right, -1.0f, 1.0f) * 32768.0f);
    }
}

}  // namespace vmic
