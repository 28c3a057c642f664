#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

struct SwrContext;

// The live-stream audio capture's microphone: one shared-mode capture stream
// of an endpoint of the audio-endpoint layer (20 ms buffer), its packets
// read as float stereo (the first two channels; mono feeds both sides) and
// resampled to 48 kHz stereo signed 16-bit. Failure texts end in ": " and
// the endpoint interface's HRESULT where a code belongs to them.
//
// Threads: the capture's worker thread only.
namespace livestream {

// "0x" and the code in upper-case hexadecimal without leading zeros.
std::string hresultText(std::int32_t code);

class MicrophoneStream {
public:
    MicrophoneStream() = default;
    ~MicrophoneStream();
    MicrophoneStream(const MicrophoneStream&) = delete;
    MicrophoneStream& operator=(const MicrophoneStream&) = delete;
    MicrophoneStream(MicrophoneStream&&) = delete;
    MicrophoneStream& operator=(MicrophoneStream&&) = delete;

    // Opens the endpoint (closing what was open). False with the reason.
    bool open(platform::audio::AudioBackend& backend, const platform::audio::EndpointInfo& endpoint,
              std::string* error);
    bool start(std::string* error);
    // Stops and releases everything; harmless when closed.
    void close();
    bool isOpen() const { return stream_ != nullptr; }

    // Waits up to `timeoutMs` for a packet (failures show in drain()).
    void waitForData(int timeoutMs);

    // Appends every waiting packet to `fifo` as 48 kHz stereo samples; when
    // the FIFO then holds more than 2 x `largestFrames` samples, the oldest
    // go until 2 x `keptFrames` remain. False with the reason on a failure.
    bool drain(std::deque<std::int16_t>& fifo, int largestFrames, int keptFrames,
               std::string* error);

private:
    std::unique_ptr<platform::audio::CaptureStream> stream_;
    platform::audio::AudioFormat format_;
    SwrContext* resampler_ = nullptr;
    bool started_ = false;
    std::vector<float> floats_;
    std::vector<std::int16_t> converted_;
};

// Finds the active capture endpoint with identifier `id`.
platform::audio::AudioResult findCaptureEndpoint(platform::audio::AudioBackend& backend,
                                                 const std::string& id,
                                                 platform::audio::EndpointInfo* endpoint);

}  // namespace livestream
