/*
 * Checks how raw device samples become floats and how audio results become numeric interface
 * codes, against values worked out by hand. The first test feeds one sample per encoding to the
 * reader and also asks whether each format is accepted. The second runs whole frames through the
 * stereo converter, once as sound and once marked silent. The last pins exact result codes, since
 * callers compare the numbers.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/CaptureSamples.h"

namespace platform::audio {
namespace {

std::vector<std::uint8_t> bytesOf(const void* value, std::size_t size) {
    std::vector<std::uint8_t> out(size);
    std::memcpy(out.data(), value, size);
    return out;
}

TEST(CaptureSamples, ReadsEveryDeviceEncoding) {
    const float halfFloat = 0.5f;
    const float loudFloat = 1.5f;
    const float nanFloat = std::numeric_limits<float>::quiet_NaN();
    const double loudDouble = -3.0;
    const std::int16_t pcm16 = -16384;
    const std::int32_t pcm32 = 1 << 30;
    struct Case {
        const char* what;
        AudioFormat format;
        std::vector<std::uint8_t> sample;
        float expected;
    };
    // Integer samples are scaled by half their range. For u8 that is (192 - 128) / 128 = 0.5, for
    // s16 -16384 / 32768 = -0.5. The s24 bytes are little-endian, so 00 00 C0 is -4194304, and
    // dividing by 8388608 gives -0.5.
    const Case cases[] = {
        {"u8", AudioFormat::make(SampleEncoding::Pcm, 48000, 1, 8), {192}, 0.5f},
        {"s16", AudioFormat::make(SampleEncoding::Pcm, 48000, 1, 16), bytesOf(&pcm16, 2), -0.5f},
        {"s24", AudioFormat::make(SampleEncoding::Pcm, 48000, 1, 24), {0x00, 0x00, 0xC0}, -0.5f},
        {"s32", AudioFormat::make(SampleEncoding::Pcm, 48000, 1, 32), bytesOf(&pcm32, 4), 0.5f},
        {"f32", AudioFormat::make(SampleEncoding::Float, 48000, 1, 32), bytesOf(&halfFloat, 4),
         0.5f},
        {"f32 above 1", AudioFormat::make(SampleEncoding::Float, 48000, 1, 32),
         bytesOf(&loudFloat, 4), 1.5f},
        {"f32 NaN", AudioFormat::make(SampleEncoding::Float, 48000, 1, 32), bytesOf(&nanFloat, 4),
         0.0f},
        {"f64 clamped", AudioFormat::make(SampleEncoding::Float, 48000, 1, 64),
         bytesOf(&loudDouble, 8), -1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(isSupportedCaptureFormat(c.format)) << c.what;
        EXPECT_FLOAT_EQ(readSample(c.sample.data(), c.format), c.expected) << c.what;
    }
    AudioFormat odd = AudioFormat::make(SampleEncoding::Pcm, 48000, 2, 16);
    // A stereo 16-bit frame takes 4 bytes, so a block size of 6 contradicts the other fields and
    // the format must be refused.
    odd.blockAlign = 6;
    EXPECT_FALSE(isSupportedCaptureFormat(odd));
    EXPECT_FALSE(isSupportedCaptureFormat(AudioFormat::make(SampleEncoding::Other, 48000, 2, 16)));
}

TEST(CaptureSamples, MonoFeedsBothSidesAndSilenceIsZero) {
    const std::int16_t mono[] = {16384, -8192};
    // 9 is no expected result, so a slot the converter skips shows up.
    float out[4] = {9, 9, 9, 9};
    const AudioFormat format = AudioFormat::make(SampleEncoding::Pcm, 44100, 1, 16);
    convertToStereoFloat(reinterpret_cast<const std::uint8_t*>(mono), 2, false, format, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_FLOAT_EQ(out[2], -0.25f);
    EXPECT_FLOAT_EQ(out[3], -0.25f);
    // The input still holds non-zero samples, so zeros here prove that the silent flag overrides
    // the data.
    convertToStereoFloat(reinterpret_cast<const std::uint8_t*>(mono), 2, true, format, out);
    for (float v : out) {
        EXPECT_EQ(v, 0.0f);
    }
}

TEST(CaptureSamples, ResultsMapToTheEndpointInterfaceCodes) {
    EXPECT_EQ(endpointHResult(AudioResult::Ok), 0);
    // A timeout maps to the same 0 as success, so a caller that sees only the code cannot tell
    // them apart.
    EXPECT_EQ(endpointHResult(AudioResult::Timeout), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(endpointHResult(AudioResult::NotFound)), 0x80070490u);
    EXPECT_EQ(static_cast<std::uint32_t>(endpointHResult(AudioResult::DeviceInvalidated)),
              0x88890004u);
    EXPECT_EQ(static_cast<std::uint32_t>(endpointHResult(AudioResult::Failed)), 0x80004005u);
}

}  // namespace
}  // namespace platform::audio
