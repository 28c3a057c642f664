#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QThread>

class OzraIntermidate;

namespace receivers {
class AndroidAccessory;
}

// The main window's side of the Android cable: the start of an accessory
// session thread (one at a time), the hint when no phone picture has come
// 12 s after a start, the end of a cast when the session ends, and its stop
// when the program quits.
//
// A session runs in a receivers::AndroidAccessory moved to a QThread that is
// a child of this object; both are deleted when the thread finishes. The
// thread ends when the session does; if an Android cable cast was showing,
// the cast ends with it (castStopRequested, hub stopCastSig).
//
// Threads: GUI thread only.
class AndroidCableControl : public QObject {
    Q_OBJECT

public:
    explicit AndroidCableControl(OzraIntermidate* hub, QObject* parent = nullptr);
    // Stops a running session and waits for its thread.
    ~AndroidCableControl() override;

    // Whether the preview window shows (the hint is for a user who looks at
    // it); default: never.
    void setPreviewVisible(std::function<bool()> visible) { previewVisible_ = std::move(visible); }
    // The hint's delay (12000 ms).
    void setDataReadyDelay(std::chrono::milliseconds delay) { dataReadyDelay_ = delay; }

    // A session thread for the phone named by activeUsbVendorId and
    // activeUsbProductId, unless one runs ("Android USB receive thread is
    // already running"). Sets cableSessionPending. True when one was started.
    bool startAndroidUsbThread();
    // Ends a running session (its own stop request, castStopRequested, and
    // the driver wait released) and waits for its thread without a limit,
    // unless called from it. The session's own request stays raised when the
    // start of another cast clears castStopRequested, so the wait ends.
    void stopAndroidUsbThread();
    // Final shutdown: the same request without the wait; true while the
    // thread still runs (its end is announced by threadFinished()).
    bool stopForShutdown();
    bool threadRunning() const;
    QThread* sessionThread() const { return thread_.data(); }

public slots:
    // 12 s after a start: notice 17 while no phone picture size is known and
    // the preview window shows.
    void onAndroidDataReady();

signals:
    // The session thread ended (after the cast ended, when one showed).
    void threadFinished();

private:
    void onSessionFinished(QThread* thread);
    void requestSessionStop();

    OzraIntermidate* hub_;
    std::function<bool()> previewVisible_;
    std::chrono::milliseconds dataReadyDelay_{12000};
    QPointer<QThread> thread_;
    // The running session's stop request (AndroidAccessory::stopRequest()).
    std::shared_ptr<std::atomic<bool>> sessionStop_;
};
