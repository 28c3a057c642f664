#pragma once

// Turns one decrypted audio payload of the AirPlay audio stream into 16-bit
// interleaved PCM for the packet buffer.
//
// Implementations:
// - "aac-eld" (the default): FFmpeg's AAC decoder configured with the
//   AudioSpecificConfig F8 E8 50 00 (ER AAC ELD, 44100 Hz, 2 channels, 480
//   samples per frame), one raw access unit per payload.
// - "pcm16": a stand-in for tests and tools where no AAC-ELD encoder exists:
//   the payload is already 16-bit little-endian stereo PCM at 44100 Hz.
//
// Threads: one decoder per packet buffer, used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace airplay {

struct liblog;

enum class AudioDecoderKind : int {
    AacEld = 1,
    Pcm16 = 2,
};

class AudioPayloadDecoder {
public:
    struct StreamInfo {
        int channels = 0;
        int sampleRate = 0;
        int samplesPerFrame = 0;
        int objectType = 0;
        int bitRate = 0;
    };
    enum class Result { Ok, FillError, DecodeError };

    virtual ~AudioPayloadDecoder() = default;
    virtual StreamInfo info() const = 0;
    // Decodes one payload into `pcm` (capacity `pcmBytes`); `code` is the
    // library's error code on failure. The caller owns what `pcm` holds
    // after a failure (it is not cleared here).
    virtual Result decode(const uint8_t* payload, size_t length, uint8_t* pcm, size_t pcmBytes,
                          int* code) = 0;

    AudioPayloadDecoder() = default;
    AudioPayloadDecoder(const AudioPayloadDecoder&) = delete;
    AudioPayloadDecoder& operator=(const AudioPayloadDecoder&) = delete;
    AudioPayloadDecoder(AudioPayloadDecoder&&) = delete;
    AudioPayloadDecoder& operator=(AudioPayloadDecoder&&) = delete;
};

// The 4-byte AudioSpecificConfig of the stream.
inline constexpr uint8_t kAacEldConfig[4] = {0xF8, 0xE8, 0x50, 0x00};

// Opens a decoder of `kind`; none when it cannot be opened (logged at debug
// level with the packet buffer's texts).
std::unique_ptr<AudioPayloadDecoder> audio_decoder_open(AudioDecoderKind kind, liblog* log);

// "aac-eld" or "pcm16" (case-sensitive); AacEld for anything else, with
// *known false.
AudioDecoderKind audio_decoder_kind_from_name(std::string_view name, bool* known = nullptr);

}  // namespace airplay
