#pragma once

#include <atomic>
#include <functional>

#include <QObject>
#include <QSize>
#include <QString>

class QLabel;
class QThread;

// The frame-rate counter behind the preview window's overlay. Once a second
// it takes the number of frames published since the last tick from
// media::fpsFrameCounter and resets it in the same atomic exchange (a frame
// counted between a read and a separate reset would be lost), composes
// "<width>*<height>\n帧率:<count>" from the output geometry and stores it as
// the process-wide overlay text, then tells the window through the hub's
// updateFpsSig.
//
// Threads: countFps() runs on the worker's own thread (started by the shell
// through the frame-rate thread starter) until `quitting` is set or the
// thread is asked to stop (QThread::requestInterruption, as an owner's
// shutdown does). Neither has a wake-up, so the tick's wait looks at both
// every 50 ms and the loop ends within that. fpsOverlayText() may be read
// from any thread.
class OzraFpsWorker : public QObject {
    Q_OBJECT

public:
    // `quitting` outlives the worker (the shell's appQuitting).
    explicit OzraFpsWorker(const std::atomic<bool>& quitting, QObject* parent = nullptr);

    // Tests: the tick interval (default 1000 ms).
    void setIntervalMs(int intervalMs) { intervalMs_ = intervalMs; }

    // The loop; returns after emitting finishFpsWorker.
    void countFps();
    // One tick without the wait (tests and the loop).
    void tick();

signals:
    void finishFpsWorker();

private:
    bool stopRequested() const;

    const std::atomic<bool>& quitting_;
    int intervalMs_ = 1000;
};

// The text of the last tick ("" before the first). Any thread.
QString fpsOverlayText();

// The text for `frames` frames from the current output geometry and
// switches (the overlay's two lines, the second translated).
QString composeFpsOverlayText(int frames);

// Shows the frame-rate label with the last tick's text at (10, 38), sized
// to its two lines with a margin of 10 pixels; returns that size. GUI
// thread.
QSize showFpsLabel(QLabel& label);

// Starts a worker on a thread of its own ("fps"), a child of `owner`, so
// that the owner's shutdown finds it among its threads and waits for it
// (asking it to stop first); the thread and the worker delete themselves
// when the loop ends. The owner must not be destroyed while the thread
// runs (QThread's rule). GUI thread; returns the thread.
QThread* startFrameRateThread(const std::atomic<bool>& quitting, QObject* owner);
