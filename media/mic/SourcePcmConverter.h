#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

struct SwrContext;

// Converts PCM hub blocks to the microphone library's format: 48000 Hz
// stereo signed 16-bit interleaved. One context is kept across blocks, so a
// stream resamples without seams; a change of rate or channel count starts a
// fresh one. 48 kHz stereo input passes through without a copy.
//
// Threads: owned and used by one thread (the bridge worker).
namespace media {

class SourcePcmConverter {
public:
    SourcePcmConverter() = default;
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
    SwrContext* context_ = nullptr;
    AVChannelLayout inputLayout_{};
    AVChannelLayout outputLayout_{};
    int inputRate_ = 0;
    int inputChannels_ = 0;
    std::vector<std::int16_t> buffer_;
    std::int64_t lastCapacity_ = 0;
};

}  // namespace media
