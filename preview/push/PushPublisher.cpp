#include "preview/push/PushPublisher.h"

namespace preview {

namespace {

class UnavailablePublisher final : public PushPublisher {
public:
    bool startLocalMedia(const std::string&, const std::string&, StateCallback) override {
        return false;
    }
    bool startDevice(int, const std::string&, const std::string&, std::uint64_t,
                     StateCallback) override {
        return false;
    }
    void stop() override {}
    std::string lastError() const override { return "RTMP publisher is not available"; }
};

PushPublisher* installedPublisher = nullptr;  // GUI thread only.

}  // namespace

PushPublisher& pushPublisher() {
    static UnavailablePublisher unavailable;
    return installedPublisher != nullptr ? *installedPublisher : unavailable;
}

void installPushPublisher(PushPublisher* publisher) {
    installedPublisher = publisher;
}

}  // namespace preview
