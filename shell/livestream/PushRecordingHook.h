#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QtCore/QString>

namespace livestream {
class PushRecorder;
}

// Off-by-default recording of every cast as a live push would encode it:
// at a cast's start the current source's video source and H.264 encoder,
// the AAC encoder and the audio capture start as for a push (16:9 off, the
// phone's sound optional, no microphone), and a recorder writes their
// packets into the file named by OZRA_PUSH_RECORD (the n-th cast after the
// first into "<file>.<n>"); at the cast's end the chain stops and the file
// is closed. It exists only when the variable is set, so a normal run never
// starts an encoder this way. Log lines: "[shell/livestream] push recording
// ..." with the file and the packet counts.
//
// With OZRA_PUSH_PUBLISH also set (off by default; for tests and
// diagnosis), the same chain is published live as a push would be: to the
// selected preset of the push settings, through the publisher, which is
// stopped first at the cast's end, with the user's microphone mixed in (a
// microphone that cannot be opened is left out, as a push leaves it, with
// the log line "[shell/livestream] push: the microphone could not be
// opened; pushing the cast's sound: <reason>").
//
// Threads: GUI thread only.
namespace shell {

class PushRecordingHook {
public:
    explicit PushRecordingHook(QString path);
    ~PushRecordingHook();
    PushRecordingHook(const PushRecordingHook&) = delete;
    PushRecordingHook& operator=(const PushRecordingHook&) = delete;
    PushRecordingHook(PushRecordingHook&&) = delete;
    PushRecordingHook& operator=(PushRecordingHook&&) = delete;

    void onCastStarted();
    void onCastStopped();
    // Also publish each recorded cast to the selected push preset.
    void setPublishToSelectedPreset(bool publish) { publish_ = publish; }
    // The endpoint id of the user's microphone ("" for none), asked at each
    // published cast's start.
    void setChosenMicrophone(std::function<std::wstring()> chosen) {
        chosenMicrophone_ = std::move(chosen);
    }

private:
    bool startVideo(int source);
    void startPublishing(int source);
    void stopVideoSource(int source);
    void stopVideoEncoder(int source);

    QString path_;
    int casts_ = 0;
    int source_ = -1;
    std::uint64_t requestId_ = 0;
    std::unique_ptr<livestream::PushRecorder> recorder_;
    bool publish_ = false;
    std::function<std::wstring()> chosenMicrophone_;
};

}  // namespace shell
