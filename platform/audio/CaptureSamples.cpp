/*
 * Turns raw packet bytes of a device format into interleaved stereo floats. The format check comes
 * first, because readSample() and convertToStereoFloat() rely on its outcome and do not repeat it.
 * Conversion then walks the packet frame by frame and reads one or two samples from each.
 */
#include "platform/audio/CaptureSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::audio {

bool isSupportedCaptureFormat(const AudioFormat& f) {
    if (f.channels < 1 || f.sampleRate < 1 || f.bitsPerSample <= 0 || f.bitsPerSample % 8 != 0) {
        return false;
    }
    const int bytes = f.bitsPerSample / 8;
    // Padded containers fail here: 24-bit stereo must have a block of 6 bytes, not 8.
    if (f.blockAlign != f.channels * bytes) {
        return false;
    }
    if (f.encoding == SampleEncoding::Float) {
        return bytes == 4 || bytes == 8;
    }
    if (f.encoding == SampleEncoding::Pcm) {
        return bytes >= 1 && bytes <= 4;
    }
    return false;
}

float readSample(const std::uint8_t* p, const AudioFormat& f) {
    const int bytes = f.bitsPerSample / 8;
    if (f.encoding == SampleEncoding::Float) {
        if (bytes == 4) {
            float v = 0.0f;
            // Copied with memcpy because p may not be aligned for a float.
            std::memcpy(&v, p, 4);
            return std::isfinite(v) ? v : 0.0f;
        }
        double v = 0.0;
        std::memcpy(&v, p, 8);
        return std::isfinite(v) ? static_cast<float>(std::clamp(v, -1.0, 1.0)) : 0.0f;
    }
    switch (bytes) {
        case 1:
            // Unsigned samples have their zero at 128: 0 gives -1.0, 128 gives 0.0 and 255 gives
            // about 0.992.
            return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 2: {
            std::int16_t v = 0;
            std::memcpy(&v, p, 2);
            return static_cast<float>(v) / 32768.0f;
        }
        case 3: {
            std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) |
                                                       (static_cast<std::uint32_t>(p[1]) << 8) |
                                                       (static_cast<std::uint32_t>(p[2]) << 16));
            // Bit 23 is the sign. Bytes FF FF FF read as 16777215, and subtracting 16777216 gives
            // -1.
            if (v & 0x800000) {
                v -= 0x1000000;
            }
            return static_cast<float>(v) / 8388608.0f;
        }
        default: {
            std::int32_t v = 0;
            std::memcpy(&v, p, 4);
            return static_cast<float>(static_cast<double>(v) / 2147483648.0);
        }
    }
}

// out must have room for 2 x frames floats, in the silent case too.
void convertToStereoFloat(const std::uint8_t* data, std::uint32_t frames, bool silent,
                          const AudioFormat& f, float* out) {
    if (silent || data == nullptr) {
        std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
        return;
    }
    const int bytes = f.bitsPerSample / 8;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Stepping by the whole block skips channels after the second: with 6 channels of 16 bits,
        // frame 2 starts at byte 24.
        const std::uint8_t* frame =
            data + static_cast<std::size_t>(i) * static_cast<std::size_t>(f.blockAlign);
        const float left = readSample(frame, f);
        out[2 * i] = left;
        out[2 * i + 1] = f.channels >= 2 ? readSample(frame + bytes, f) : left;
    }
}

}  // namespace platform::audio
