#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <QObject>
#include <QPointer>
#include <QThread>

#include "receivers/applecable/CableByteQueue.h"

namespace media {
class CastAudioDecoder;
class OzraPktTransformer;
class OzraVideoDecoder;
}  // namespace media

namespace receivers::qtcapture {
class AppleCableProtocol;
}

// One iPhone cable session: the phone on the USB cable casts its screen and
// sound with the QuickTime screen-capture protocol.
//
// Data path: reader thread (bulk reads, "acable-usb-rx") -> byte queue ->
// dispatcher thread ("acable-proto": packet framing, AppleCableProtocol,
// which answers the phone over bulk writes) -> AppleCableMediaSink -> the
// session's packet transformer (decode thread "acable-decode") and video
// decoder (render thread "acable-render"), and the session's audio decoder
// (played through SDL and sent to the PCM hub from the dispatcher thread).
//
// Lifecycle: the shell creates one manager without a parent, moves it to a
// thread of its own whose started signal runs startSession() and whose quit
// finishSig triggers (direct connection). Only one manager per process holds
// the session claim; a second one stays inert and finishes as soon as it is
// started. startSession() opens the phone (AppleCableDevice) and starts the
// reader and dispatcher; the first video format descriptor starts the cast
// and the render and decode threads. Any end condition (a read error, 5 s
// without data, a broken framing, a reply that cannot be written, or the
// cast-stop flag raised by someone else) ends one worker, whose finish
// signal reaches finishAppleCableSession(), which stops and waits for all
// threads, releases the phone (interface, handle, USB context) and the
// claim, and emits finishSig. The destructor stops the same way first.
//
// Threads: constructed on the shell's (GUI) thread; startSession(),
// finishAppleCableSession() and stopSession() run on the manager's thread.
// The byte queue is the only channel between reader and dispatcher.
class apple_cable_manager : public QObject {
    Q_OBJECT

public:
    // `companionPath`: the program started before the phone is opened, or
    // empty for none (then no ready flag is awaited).
    explicit apple_cable_manager(QObject* parent = nullptr, std::string companionPath = {});
    ~apple_cable_manager() override;
    apple_cable_manager(const apple_cable_manager&) = delete;
    apple_cable_manager& operator=(const apple_cable_manager&) = delete;

    // Polls "ios_screencast_" every 100 ms, at most 200 times (20 s); true
    // once it is non-zero. Gives up early when the cast-stop flag is raised.
    bool waitScreencastReady();
    // Writes 1 into "stop_usbmuxd_daemon".
    void requestUsbmuxdStop();

    bool ownsLiveClaim() const { return ownsLiveClaim_; }
    // The phone could not be opened because another program holds it (its
    // configuration switch or claim answered Busy). Any thread; final once
    // finishSig was emitted.
    bool phoneHeldElsewhere() const { return phoneHeldElsewhere_.load(); }
    bool sessionFinished() const { return finished_; }
    // The manager that holds the claim, or null.
    static apple_cable_manager* liveInstance();

    static constexpr char kStopUsbmuxdFlagName[] = "stop_usbmuxd_daemon";
    static constexpr char kScreencastFlagName[] = "ios_screencast_";

public slots:
    void startSession();
    void finishAppleCableSession();
    void stopSession();

signals:
    void finishSig();

private:
    class Session;
    void finishOnce();
    void waitWorkerThread(QThread* thread, const char* label);

    std::unique_ptr<Session> session_;
    receivers::CableByteQueue byteQueue_;
    // The manager's thread only (the constructor's before it starts).
    bool ownsLiveClaim_ = false;
    bool stopped_ = false;
    bool finished_ = false;
    std::atomic<bool> phoneHeldElsewhere_{false};
};
