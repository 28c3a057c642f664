#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QtCore/QObject>
#include <QtCore/QString>

class OzraIntermidate;

namespace shell {

class PushRecordingHook;

// The main window's side of the live-stream encoders: at start-up it joins
// the render loops' and the local player's picture hand-offs to the video
// sources and sends the encoders' thread-priority notes to the log; at its
// end it removes the hand-offs. When the environment names a file in
// OZRA_PUSH_RECORD (off by default; for tests and diagnosis), every cast is
// also pushed into that file (PushRecordingHook).
//
// Threads: GUI thread only.
class LiveStreamWiring : public QObject {
    Q_OBJECT

public:
    explicit LiveStreamWiring(OzraIntermidate* hub, QObject* parent = nullptr);
    ~LiveStreamWiring() override;

    // The live-stream audio capture's microphone choice, for the microphone
    // settings (an empty id: no microphone).
    static std::function<void(const std::wstring& endpointId)> microphoneSetter();
    // The user's microphone (its endpoint id, "" for none) for the pushes
    // of the off-by-default push hook.
    void setChosenMicrophone(std::function<std::wstring()> chosen);

private:
    std::unique_ptr<PushRecordingHook> recording_;
};

}  // namespace shell
