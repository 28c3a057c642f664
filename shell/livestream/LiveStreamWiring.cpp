/*
 * Ties the live-stream encoders to the window's lifetime: the constructor installs the log
 * callback and the frame sinks, and the destructor removes them. A recording hook exists only when
 * a record path and a hub are both given, and then the hub's cast signals drive it.
 */
#include "shell/livestream/LiveStreamWiring.h"

#include <QtCore/QDebug>

#include "livestream/encoders/FrameSinkRegistration.h"
#include "livestream/encoders/audio/LocalMediaRtmpAudioCapture.h"
#include "platform/thread/ThreadPriority.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/livestream/PushRecordingHook.h"

namespace shell {

LiveStreamWiring::LiveStreamWiring(OzraIntermidate* hub, QObject* parent) : QObject(parent) {
    platform::thread::setPriorityLog(
        [](const std::string& line) { qWarning().noquote() << QString::fromStdString(line); });
    livestream::installLiveStreamFrameSinks();
    const QString recordPath = qEnvironmentVariable("OZRA_PUSH_RECORD");
    if (!recordPath.isEmpty() && hub != nullptr) {
        recording_ = std::make_unique<PushRecordingHook>(recordPath);
        // Being set is enough here, even to an empty value, whereas the record path must be
        // non-empty.
        recording_->setPublishToSelectedPreset(qEnvironmentVariableIsSet("OZRA_PUSH_PUBLISH"));
        connect(hub, &OzraIntermidate::startCastSig, this, [this] { recording_->onCastStarted(); });
        connect(hub, &OzraIntermidate::stopCastSig, this, [this] { recording_->onCastStopped(); });
    }
}

LiveStreamWiring::~LiveStreamWiring() {
    // The hook goes first, because its destructor ends a cast still being recorded and that needs
    // the chain in place.
    recording_.reset();
    livestream::removeLiveStreamFrameSinks();
    platform::thread::setPriorityLog({});
}

void LiveStreamWiring::setChosenMicrophone(std::function<std::wstring()> chosen) {
    if (recording_) {
        recording_->setChosenMicrophone(std::move(chosen));
    }
}

std::function<void(const std::wstring&)> LiveStreamWiring::microphoneSetter() {
    return [](const std::wstring& endpointId) {
        livestream::LocalMediaRtmpAudioCapture::instance().setMicrophoneDeviceId(endpointId);
    };
}

}  // namespace shell
