#pragma once

#include <memory>
#include <vector>

#include <QtCore/QString>

namespace platform::audio {
class AudioBackend;
}

// Source of the system's active audio capture endpoints, in the system's
// order, for the microphone list of the main window.
//
// Threads: called on the GUI thread.
namespace shell {

struct CaptureEndpointEntry {
    QString name;            // friendly name as the system reports it
    QString id;              // endpoint id string
    bool nameIsText = true;  // false: the name property is not a text value
};

class CaptureEndpointLister {
public:
    virtual ~CaptureEndpointLister() = default;
    // Fills `out`; false when the endpoint collection could not be read.
    virtual bool list(std::vector<CaptureEndpointEntry>& out) = 0;
};

// The lister on the audio-endpoint layer (null backend: the process-wide
// one).
std::unique_ptr<CaptureEndpointLister> makePlatformCaptureEndpointLister(
    std::shared_ptr<platform::audio::AudioBackend> backend = nullptr);

}  // namespace shell
