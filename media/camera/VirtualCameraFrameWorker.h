#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "media/camera/OzraNv12FrameSnapshot.h"

// Feeds the virtual camera from the cast view without ever stalling it: the
// view submits each snapshot (a newer one replaces a pending one, so at most
// one frame waits), the worker thread announces the output size when it
// changes and sends every frame it takes to the camera library.
//
// Threads: owns one thread ("vcam-pub"). start(), submit(), clear() and
// stop() are called from the view's thread; the camera calls run on the
// worker thread without the mailbox lock held.
namespace media {

// The two camera library calls the worker makes (the Morvane_* wrappers by
// default); tests give slow or failing ones.
struct CameraFrameOutput {
    std::function<std::uint32_t(int width, int height, int format)> setOutputFormat;
    std::function<std::uint32_t(const std::uint8_t* data, int width, int height, int stride)>
        sendFrameNv12;
    static CameraFrameOutput library();
};

class VirtualCameraFrameWorker {
public:
    explicit VirtualCameraFrameWorker(CameraFrameOutput output = CameraFrameOutput::library());
    ~VirtualCameraFrameWorker();
    VirtualCameraFrameWorker(const VirtualCameraFrameWorker&) = delete;
    VirtualCameraFrameWorker& operator=(const VirtualCameraFrameWorker&) = delete;

    // False when the thread already runs or cannot be created.
    bool start();
    // Hands a snapshot over (the caller's reference is taken); empty or
    // zero-sized snapshots are released without waking the worker.
    void submit(SnapshotRef snapshot, int outputFormat);
    // Drops the pending snapshot and makes the worker announce the format
    // again with the next frame.
    void clear();
    // Stops and joins the thread. Not from the worker thread itself.
    void stop();

    // Counters for tests and statistics.
    std::uint64_t framesSent() const;
    std::uint64_t formatCalls() const;
    std::uint64_t replacedPending() const;

private:
    void run();

    CameraFrameOutput output_;
    std::thread thread_;  // view's thread only

    mutable std::mutex mutex_;
    std::condition_variable wakeup_;
    // Guarded by mutex_:
    bool stopRequested_ = false;
    bool running_ = false;
    SnapshotRef pendingSnapshot_;
    int pendingFormat_ = -1;
    std::uint64_t generation_ = 0;
    bool cleared_ = true;
    // A clear happened since the worker last took the mailbox: forget the
    // announced format even when a new frame arrived before it woke.
    bool formatResetPending_ = false;
    std::uint64_t framesSent_ = 0;
    std::uint64_t formatCalls_ = 0;
    std::uint64_t replacedPending_ = 0;
};

}  // namespace media
