/*
 * Holds the table of backend implementations and the one process-wide backend picked from it,
 * along with the result texts, the HRESULT mapping and the clock that the layer shares. A name is
 * looked up in the table and its factory builds a new object. The process-wide object is built on
 * the first request and then handed to later callers until a test replaces it; one mutex guards
 * that slot.
 */
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/ScriptedAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"

namespace platform::audio {

namespace {

struct BackendEntry {
    const char* name;
    // A lambda without captures converts to this plain pointer, so the table holds no backend
    // objects; one is built only when the pointer is called.
    std::shared_ptr<AudioBackend> (*create)();
};

// The implementations of the endpoint layer.
const BackendEntry kBackends[] = {
    {"sdl", [] { return std::shared_ptr<AudioBackend>(std::make_shared<SdlAudioBackend>()); }},
    {"scripted",
     [] { return std::shared_ptr<AudioBackend>(std::make_shared<ScriptedAudioBackend>()); }},
};

// Held across both the check and the creation, so two threads asking first at the same time get
// the same backend.
std::mutex defaultMutex;
// Guarded by defaultMutex.
std::shared_ptr<AudioBackend> defaultBackend;

}  // namespace

const char* toString(AudioResult result) {
    switch (result) {
        case AudioResult::Ok:
            return "ok";
        case AudioResult::Timeout:
            return "timeout";
        case AudioResult::BufferEmpty:
            return "buffer empty";
        case AudioResult::NotFound:
            return "not found";
        case AudioResult::UnsupportedFormat:
            return "unsupported format";
        case AudioResult::DeviceInvalidated:
            return "device invalidated";
        case AudioResult::BufferTooLarge:
            return "buffer too large";
        case AudioResult::BufferPending:
            return "buffer pending";
        case AudioResult::WrongState:
            return "wrong state";
        case AudioResult::Failed:
            return "failed";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "unknown";
}

// Timeout and BufferEmpty share 0 with Ok, so a caller that must tell them apart has to look at
// the AudioResult itself.
std::int32_t endpointHResult(AudioResult result) {
    switch (result) {
        case AudioResult::Ok:
        case AudioResult::Timeout:
        case AudioResult::BufferEmpty:
            return 0;
        case AudioResult::NotFound:
            return static_cast<std::int32_t>(0x80070490u);
        case AudioResult::UnsupportedFormat:
            return static_cast<std::int32_t>(0x88890008u);
        case AudioResult::DeviceInvalidated:
            return static_cast<std::int32_t>(0x88890004u);
        case AudioResult::BufferTooLarge:
            return static_cast<std::int32_t>(0x88890006u);
        case AudioResult::BufferPending:
            return static_cast<std::int32_t>(0x8889000Bu);
        case AudioResult::WrongState:
            return static_cast<std::int32_t>(0x88890002u);
        // Leaves the switch to share the final E_FAIL return with values outside the enumeration.
        case AudioResult::Failed:
            break;
    }
    return static_cast<std::int32_t>(0x80004005u);
}

std::uint64_t monotonicNow100ns() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The integer division drops the remainder: 1,234,567 ns becomes 12,345 units.
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100);
}

std::shared_ptr<AudioBackend> createAudioBackend(std::string_view name) {
    for (const auto& entry : kBackends) {
        // The comparison is exact and case-sensitive, so "SDL" finds nothing. Each match builds a
        // fresh object: two calls with "scripted" give two backends that share no endpoints.
        if (name == entry.name) {
            return entry.create();
        }
    }
    return nullptr;
}

std::vector<std::string> audioBackendNames() {
    std::vector<std::string> names;
    for (const auto& entry : kBackends) {
        names.emplace_back(entry.name);
    }
    return names;
}

std::shared_ptr<AudioBackend> defaultAudioBackend() {
    std::lock_guard lock(defaultMutex);
    if (!defaultBackend) {
        const char* chosen = std::getenv("OZRA_AUDIO_BACKEND");
        // An empty variable counts as unset. An unknown name leaves the slot null, and the check
        // below then falls back to "sdl".
        if (chosen != nullptr && *chosen != '\0') {
            defaultBackend = createAudioBackend(chosen);
        }
        if (!defaultBackend) {
            defaultBackend = createAudioBackend("sdl");
        }
    }
    return defaultBackend;
}

void setDefaultAudioBackend(std::shared_ptr<AudioBackend> backend) {
    std::lock_guard lock(defaultMutex);
    // Callers that already hold the previous backend keep it alive through their own shared_ptr;
    // only later defaultAudioBackend() calls see the change.
    defaultBackend = std::move(backend);
}

}  // namespace platform::audio
