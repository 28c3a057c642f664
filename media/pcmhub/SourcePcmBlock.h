#pragma once

#include <cstdint>
#include <limits>

// Record types of the PCM hub: one block of interleaved signed 16-bit PCM of
// the current cast, as a producer wrote it and a consumer reads it back.
namespace media {

// Consumer slot of the hub. Any value other than the two named ones is
// invalid; operations taking a slot ignore it, return false or 0.
enum class SourcePcmConsumer : std::uint8_t {
    VirtualMicrophone = 0,
    RtmpAudio = 1,
};

inline constexpr std::uint32_t kSourcePcmMaxFrames = 2048;
inline constexpr int kSourcePcmMaxChannels = 8;
inline constexpr std::uint64_t kSourcePcmBlockSamples =
    std::uint64_t{kSourcePcmMaxFrames} * kSourcePcmMaxChannels;
// Timestamp value of a block without a time.
inline constexpr std::int64_t kSourcePcmNoTimestamp = std::numeric_limits<std::int64_t>::min();

struct SourcePcmBlockHeader {
    std::uint64_t sessionToken = 0;  // never 0 in a stored block
    std::int32_t sampleRate = 0;     // Hz, > 0
    std::int32_t channels = 0;       // 1..8
    std::uint32_t frames = 0;        // 1..2048 frames per channel
    // Time of the first frame in microseconds on the producer's clock, or
    // kSourcePcmNoTimestamp.
    std::int64_t timestampUs = kSourcePcmNoTimestamp;
};

struct SourcePcmBlock {
    SourcePcmBlockHeader header;
    // Interleaved by frame; only frames * channels samples are meaningful.
    std::int16_t samples[kSourcePcmBlockSamples];
};

}  // namespace media
