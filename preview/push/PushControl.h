#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <QObject>
#include <QString>
#include <QStringList>

#include "livestream/encoders/request/CastStreamStartRequest.h"

class QWidget;

// The preview window's live push: it asks for the endpoint, starts the
// stages of the current source in the order video source, H.264 encoder,
// AAC encoder, audio capture, publisher (undoing in reverse on a failure,
// with a warning that names the failed stage), stops them in reverse, and
// turns the publisher's state reports into the window's status display.
//
// The stages are the process-wide live-stream singletons: the source's
// video source and H.264 encoder, the shared AAC encoder and audio capture,
// and livestream::LocalMediaRtmpPublisher; the endpoint comes from the push
// settings dialog and the warnings from message boxes, both through
// PushPrompts (which tests answer).
//
// Ownership of the stream key: this object holds the one long-lived copy
// (`streamKey_`), wipes it before it is replaced and at destruction, and
// wipes every copy it makes for a start (the request, the UTF-8 texts),
// all with livestream::wipeString.
// The request that castStreamPushRequested carries has an empty key, so no
// receiver of the signal ever sees the key. Nothing logs it; publisher
// details are logged redacted of the key and of address queries.
//
// Reports: every start binds its state callback to the push's number; the
// callback only queues a call on the application object, which reaches
// this object (if it still exists) on the GUI thread. Reports whose number
// is no longer current, or that arrive while the window closes, change
// nothing. Every stop and failure advances the number first.
//
// Threads: GUI thread, except the callbacks and the PCM sink (the capture's
// thread), which touch only the queue and the AAC encoder.
namespace preview {

class PushControl : public QObject {
    Q_OBJECT

public:
    // What the push control reads of and shows in its window.
    struct Window {
        QWidget* parent = nullptr;                       // of the dialog and the boxes
        std::function<void(int state)> showStatus;       // the status display
        std::function<bool()> viewLandscape;             // the cast view shows a landscape picture
        std::function<std::uint64_t()> localPcmSession;  // the window's local playback session
        std::function<QStringList()> microphoneIds;      // capture endpoint ids
        std::function<bool()> closing;                   // the window is ending
    };

    // Stages of a device push, in start order.
    enum Stage { kVideoSource = 0, kVideoEncoder, kAudioEncoder, kAudioCapture, kPublisher };

    explicit PushControl(Window window, QObject* parent = nullptr);
    ~PushControl() override;
    PushControl(const PushControl&) = delete;
    PushControl& operator=(const PushControl&) = delete;
    PushControl(PushControl&&) = delete;
    PushControl& operator=(PushControl&&) = delete;

    int publisherState() const { return publisherState_; }
    const QString& serverUrl() const { return serverUrl_; }
    bool hasStreamKey() const { return !streamKey_.isEmpty(); }
    std::uint64_t devicePushCounter() const { return devicePushCounter_; }
    std::uint64_t localPushCounter() const { return localPushCounter_; }
    bool busy() const { return busy_; }
    // Whether this window started `stage` of the device source `castSource`
    // (0..3) and has not stopped it.
    bool stageStarted(int castSource, Stage stage) const;

    // The push entry of the menus: start, stop or ask to stop.
    void onStreamPushActionTriggered();
    // The live button: asks, then stops a publishing push.
    void onStreamLiveButtonClicked();
    void stopCurrentPush();
    // The stages of that device source (0..3) this window started, in
    // reverse order; the publisher's stop resets the state to Idle.
    void stopDevicePush(int castSource);
    // Advances the device push number (the cast ends: late reports drop).
    void advanceDevicePushCounter() { ++devicePushCounter_; }
    void advanceLocalPushCounter() { ++localPushCounter_; }
    // The window's destruction: numbers advanced, every push stopped (local
    // media when it is the source or a push runs), the key wiped.
    void shutDown(bool localMediaSource);

    // The handler of a state report (GUI thread).
    void onPushState(int castSource, int state, const QString& detail, std::uint64_t number);

    // The 16:9 switch of a device source's running live-stream video source
    // (only when this window started it).
    void applyCrop16x9(int castSource, bool on) const;
    // The microphone controls' values for a running audio capture (nothing
    // while it does not run): gain slider * 3 / 100 within 0..4, and mute.
    static void applyMicrophoneToCapture(int volumePercent, bool muted);
    static void applyMicrophoneMuteToCapture(bool muted);

signals:
    // Emitted once a device push has been started; the request's key is
    // empty.
    void castStreamPushRequested(const TeskarStream::CastStreamStartRequest& request);

private:
    void setState(int state);
    void fail(const QString& text);
    // After a started push whose microphone could not be opened: a notice
    // (once the start has returned) that only the cast's sound is pushed.
    void noteMicrophoneLeftOut();
    void startLocalMedia();
    void startDevice(int castSource);
    // The publisher's state callback of one push: it only queues the report
    // (state, detail) on the application object; the queued call reaches
    // onPushState while this object exists.
    std::function<void(int state, const std::string& detail)> makeCallback(int castSource,
                                                                           std::uint64_t number);

    Window window_;
    QString serverUrl_;
    QString streamKey_;  // the one long-lived copy of the key
    int publisherState_ = 0;
    std::uint64_t localPushCounter_ = 0;
    std::uint64_t devicePushCounter_ = 0;
    std::array<std::array<bool, 5>, 4> stageStarted_{};  // [castSource][Stage]
    bool busy_ = false;
};

// Stops the local-media push's stages (publisher, capture, AAC encoder,
// H.264 encoder, video source) whether or not they run.
void stopLocalMediaPush();

}  // namespace preview
