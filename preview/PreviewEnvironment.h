#pragma once

#include <functional>

#include <QStringList>

namespace media {
class WasapiLoopbackCapture;
}

// What the preview window reads of the program around it and cannot reach
// by itself: the capture devices the shell enumerated (names and endpoint
// ids, in the same order) and the loopback-capture object of the virtual
// microphone. The shell installs it once at start-up; unset members read
// as empty lists and no capture object.
//
// Threads: GUI thread only.
namespace preview {

struct PreviewEnvironment {
    std::function<QStringList()> microphoneNames;
    std::function<QStringList()> microphoneEndpointIds;
    std::function<media::WasapiLoopbackCapture*()> loopbackCapture;
};

void setPreviewEnvironment(PreviewEnvironment environment);
const PreviewEnvironment& previewEnvironment();

QStringList microphoneNames();
QStringList microphoneEndpointIds();
media::WasapiLoopbackCapture* loopbackCapture();

}  // namespace preview
