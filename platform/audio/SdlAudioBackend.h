#pragma once

#include <memory>
#include <mutex>

#include "platform/audio/AudioBackend.h"

// The endpoint layer on SDL2 audio devices. Endpoints are SDL's device names;
// capture streams deliver 32-bit float at the device's rate and channel
// count, one packet per SDL callback, with the device position counted from
// the stream start and the capture time taken at the callback; render streams
// accept 32-bit float and feed the device from a ring that the SDL callback
// drains (padding = frames still queued there).
//
// SDL's audio subsystem is initialised on first use and released when the
// backend and every stream it opened are gone.
//
// Threads: SDL's own audio threads run the device callbacks, which touch only
// a stream's slots or ring under its mutex; every method may be called from
// any thread, and one consumer thread drives each stream.
namespace platform::audio {

class SdlAudioSubsystem;

class SdlAudioBackend : public AudioBackend {
public:
    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;

    std::string name() const override { return "sdl"; }
    AudioResult enumerate(Flow flow, std::vector<EndpointInfo>& out) override;
    AudioResult defaultEndpoint(Flow flow, EndpointInfo& out) override;
    AudioResult enginePeriod(const EndpointInfo& endpoint, EnginePeriod& out) override;
    std::unique_ptr<CaptureStream> openCapture(const EndpointInfo& endpoint,
                                               const StreamOptions& options,
                                               AudioResult& result) override;
    std::unique_ptr<RenderStream> openRender(const EndpointInfo& endpoint,
                                             const StreamOptions& options,
                                             AudioResult& result) override;

private:
    std::shared_ptr<SdlAudioSubsystem> subsystem();

    std::mutex mutex_;
    // Guarded by mutex_:
    std::shared_ptr<SdlAudioSubsystem> subsystem_;
};

}  // namespace platform::audio
