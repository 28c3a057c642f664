#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioTypes.h"
#include "platform/audio/CaptureStream.h"
#include "platform/audio/RenderStream.h"

// The audio-endpoint layer: enumeration of the active capture and render
// endpoints and shared-mode streams on them.
//
// Implementations (one table, AudioBackends.cpp):
// - "sdl": SDL2 audio devices (SDL_AUDIODRIVER picks the system driver; the
//   "dummy" and "disk" drivers serve headless runs),
// - "scripted": ScriptedAudioBackend, endpoints whose packets, formats,
//   positions, timestamps, flags and unplugging a test scripts.
// The process-wide default is chosen by OZRA_AUDIO_BACKEND (default "sdl")
// and can be replaced by a test with setDefaultAudioBackend().
namespace platform::audio {

// Threads: every method may be called from any thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual std::string name() const = 0;
    // Active endpoints of one direction, in the system's order.
    virtual AudioResult enumerate(Flow flow, std::vector<EndpointInfo>& out) = 0;
    // The default endpoint of one direction (NotFound when there is none).
    virtual AudioResult defaultEndpoint(Flow flow, EndpointInfo& out) = 0;
    // Engine periods of an endpoint (Failed when the backend cannot tell).
    virtual AudioResult enginePeriod(const EndpointInfo& endpoint, EnginePeriod& out) = 0;

    virtual std::unique_ptr<CaptureStream> openCapture(const EndpointInfo& endpoint,
                                                       const StreamOptions& options,
                                                       AudioResult& result) = 0;
    virtual std::unique_ptr<RenderStream> openRender(const EndpointInfo& endpoint,
                                                     const StreamOptions& options,
                                                     AudioResult& result) = 0;

    AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;
    AudioBackend(AudioBackend&&) = delete;
    AudioBackend& operator=(AudioBackend&&) = delete;
};

// Creates a backend by its table name; null for an unknown name.
std::shared_ptr<AudioBackend> createAudioBackend(std::string_view name);
// Names in the table, in order.
std::vector<std::string> audioBackendNames();

// The process-wide backend: the one set by setDefaultAudioBackend(), else one
// created from OZRA_AUDIO_BACKEND (default "sdl") on first use.
std::shared_ptr<AudioBackend> defaultAudioBackend();
// Replaces the process-wide backend (null: back to the environment's choice).
void setDefaultAudioBackend(std::shared_ptr<AudioBackend> backend);

}  // namespace platform::audio
