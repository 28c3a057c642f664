/*
 * Keeps one PreviewEnvironment in a function-local static that setPreviewEnvironment replaces
 * whole. The readers call the installed function anew on each request and cache nothing; an empty
 * std::function is tested first, because calling one would throw.
 */
#include "preview/PreviewEnvironment.h"

namespace preview {

namespace {
PreviewEnvironment& stored() {
    static PreviewEnvironment environment;
    return environment;
}
}  // namespace

void setPreviewEnvironment(PreviewEnvironment environment) {
    stored() = std::move(environment);
}

const PreviewEnvironment& previewEnvironment() {
    return stored();
}

QStringList microphoneNames() {
    return stored().microphoneNames ? stored().microphoneNames() : QStringList{};
}

QStringList microphoneEndpointIds() {
    return stored().microphoneEndpointIds ? stored().microphoneEndpointIds() : QStringList{};
}

media::WasapiLoopbackCapture* loopbackCapture() {
    return stored().loopbackCapture ? stored().loopbackCapture() : nullptr;
}

}  // namespace preview
