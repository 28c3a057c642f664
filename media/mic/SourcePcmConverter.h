#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

struct SwrContext;

// Converts PCM hub blocks to 48000 Hz stereo signed 16-bit interleaved (the
// microphone library's format, and the live-stream audio capture's). One
// context is kept across blocks, so a stream resamples without seams; a
// change of rate or channel count starts a fresh one. 48 kHz stereo input
// passes through without a copy; mono input goes to both sides at its own
// level.
//
// Threads: used by one thread at a time (the microphone bridge's calls are
// serialised by the hub's lock).
namespace media {

class SourcePcmConverter {
public:
    // The failure texts, so that each user reports in its own words.
    struct ErrorTexts {
        const char* invalidBlock;
        const char* initialize;
        const char* capacity;
        const char* allocate;
        const char* convert;
    };
    static constexpr ErrorTexts kVirtualMicrophoneTexts{
        "invalid source PCM block", "initialize virtual microphone PCM converter",
        "calculate virtual microphone conversion size",
        "allocate virtual microphone conversion buffer",
        "convert source PCM for virtual microphone"};

    explicit SourcePcmConverter(const ErrorTexts& texts = kVirtualMicrophoneTexts)
        : texts_(texts) {}
    ~SourcePcmConverter();
    SourcePcmConverter(const SourcePcmConverter&) = delete;
    SourcePcmConverter& operator=(const SourcePcmConverter&) = delete;

    // On success `output` points at `outputFrames` converted frames (valid
    // until the next call); on failure `error` holds the reason.
    bool convert(const std::int16_t* samples, std::uint32_t frames, int sampleRate, int channels,
                 const std::int16_t** output, std::uint32_t* outputFrames, std::string& error);
    void reset();

    // Diagnostics for tests: the room prepared for the last conversion.
    std::int64_t lastCapacityFrames() const { return lastCapacity_; }
    bool hasContext() const { return context_ != nullptr; }

private:
    ErrorTexts texts_;
    SwrContext* context_ = nullptr;
    AVChannelLayout inputLayout_{};
    AVChannelLayout outputLayout_{};
    int inputRate_ = 0;
    int inputChannels_ = 0;
    std::vector<std::int16_t> buffer_;
    std::int64_t lastCapacity_ = 0;
};

}  // namespace media
