/*
 * Supplies capture endpoints from the platform audio backend as Qt strings. It keeps the backend's
 * order and filters nothing; a missing backend or failed enumeration is reported as false.
 */
#include "shell/audiodevices/CaptureEndpointLister.h"

#include "platform/audio/AudioBackend.h"

namespace shell {

namespace {

class PlatformCaptureEndpointLister : public CaptureEndpointLister {
public:
    explicit PlatformCaptureEndpointLister(std::shared_ptr<platform::audio::AudioBackend> backend)
        : backend_(std::move(backend)) {}

    bool list(std::vector<CaptureEndpointEntry>& out) override {
        out.clear();
        // The default backend is looked up at each listing and not stored; the local pointer keeps
        // it alive during the call.
        auto backend = backend_ ? backend_ : platform::audio::defaultAudioBackend();
        if (!backend) {
            return false;
        }
        std::vector<platform::audio::EndpointInfo> endpoints;
        if (backend->enumerate(platform::audio::Flow::Capture, endpoints) !=
            platform::audio::AudioResult::Ok) {
            return false;
        }
        for (const auto& endpoint : endpoints) {
            // Marked as text since the backend already delivers names as strings.
            out.push_back(
                {QString::fromStdString(endpoint.name), QString::fromStdString(endpoint.id), true});
        }
        return true;
    }

private:
    std::shared_ptr<platform::audio::AudioBackend> backend_;
};

}  // namespace

std::unique_ptr<CaptureEndpointLister> makePlatformCaptureEndpointLister(
    std::shared_ptr<platform::audio::AudioBackend> backend) {
    return std::make_unique<PlatformCaptureEndpointLister>(std::move(backend));
}

}  // namespace shell
