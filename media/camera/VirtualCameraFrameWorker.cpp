/*
 * Passes frames from the view to the camera library on a separate thread through a single pending
 * slot, where a newer frame replaces an unsent one. submit, clear and stop change the shared state
 * under the mutex, raise the generation counter and wake run(), which takes the slot and calls the
 * library with the mutex released. The output format is set again only when size or format changes
 * or after a clear.
 */
#include "media/camera/VirtualCameraFrameWorker.h"

#include <utility>

#include <pthread.h>

#include <QDebug>

#include "media/camera/CameraLibrary.h"

namespace media {

CameraFrameOutput CameraFrameOutput::library() {
    return CameraFrameOutput{[](int w, int h, int f) { return Morvane_SetOutputFormat(w, h, f); },
                             [](const std::uint8_t* d, int w, int h, int s) {
                                 return Morvane_SendFrameNV12(d, w, h, s);
                             }};
}

VirtualCameraFrameWorker::VirtualCameraFrameWorker(CameraFrameOutput output)
    : output_(std::move(output)) {
}

VirtualCameraFrameWorker::~VirtualCameraFrameWorker() {
    stop();
}

bool VirtualCameraFrameWorker::start() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A worker that was not yet joined also blocks a new start, since assigning to a joinable
    // std::thread ends the process.
    if (running_ || thread_.joinable()) {
        return false;
    }
    stopRequested_ = false;
    try {
        // The new thread needs the mutex held here, so it cannot look at the state before running_
        // is set.
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    running_ = true;
    return true;
}

void VirtualCameraFrameWorker::submit(SnapshotRef snapshot, int outputFormat) {
    if (!snapshot || snapshot->bytes.empty() || snapshot->width <= 0 || snapshot->height <= 0) {
        return;
    }
    // Declared outside the locked block so that the old frame's lease is released after the mutex.
    SnapshotRef replaced;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopRequested_ || !running_) {
            return;
        }
        replaced = std::move(pendingSnapshot_);
        if (replaced) {
            ++replacedPending_;
        }
        pendingSnapshot_ = std::move(snapshot);
        pendingFormat_ = outputFormat;
        cleared_ = false;
        ++generation_;
    }
    wakeup_.notify_one();
}

void VirtualCameraFrameWorker::clear() {
    SnapshotRef dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Repeated clears return here without waking the worker again.
        if (stopRequested_ || (!pendingSnapshot_ && cleared_)) {
            return;
        }
        dropped = std::move(pendingSnapshot_);
        cleared_ = true;
        // Remembered separately from the slot: if a 640x480 frame arrives before the worker wakes,
        // it sees only that frame, and this flag still makes it set the format anew.
        formatResetPending_ = true;
        ++generation_;
    }
    wakeup_.notify_one();
}

void VirtualCameraFrameWorker::stop() {
    SnapshotRef dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = true;
        dropped = std::move(pendingSnapshot_);
        ++generation_;
    }
    wakeup_.notify_all();
    // Joined without the mutex, which the worker needs in order to wake and leave. A frame being
    // sent is finished first, and a second stop finds nothing to join.
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
}

std::uint64_t VirtualCameraFrameWorker::framesSent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return framesSent_;
}

std::uint64_t VirtualCameraFrameWorker::formatCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return formatCalls_;
}

std::uint64_t VirtualCameraFrameWorker::replacedPending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return replacedPending_;
}

void VirtualCameraFrameWorker::run() {
    pthread_setname_np(pthread_self(), "vcam-pub");
    int lastWidth = 0;
    int lastHeight = 0;
    int lastFormat = -1;
    std::uint64_t seen = 0;
    std::uint64_t formatFailures = 0;
    for (;;) {
        SnapshotRef s;
        int format = -1;
        bool formatReset = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Comparing counters means a change made before the wait began is not missed, and
            // several changes are handled in one pass.
            wakeup_.wait(lock, [&] { return stopRequested_ || generation_ != seen; });
            if (stopRequested_) {
                return;
            }
            seen = generation_;
            s = std::move(pendingSnapshot_);
            format = pendingFormat_;
            formatReset = std::exchange(formatResetPending_, false);
        }
        // Zero sizes match no accepted frame, so the next one sets the format again.
        if (!s || formatReset) {
            lastWidth = 0;
            lastHeight = 0;
            lastFormat = -1;
        }
        if (!s) {
            continue;
        }
        bool send = true;
        if (s->width != lastWidth || s->height != lastHeight || format != lastFormat) {
            const std::uint32_t result = output_.setOutputFormat(s->width, s->height, format);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++formatCalls_;
            }
            if (result != 0) {
                // Every frame retries; while the library refuses (for example
                // when it is not bound) only the first failure and then every
                // power of two are logged.
                ++formatFailures;
                // A power of two shares no bit with its predecessor: 4 & 3 is 0 and is logged, 3 &
                // 2 is 2 and is not.
                if ((formatFailures & (formatFailures - 1)) == 0) {
                    qWarning() << "Morvane_SetOutputFormat failed:" << result << s->width
                               << s->height << "(" << formatFailures << "times )";
                }
                send = false;
            } else {
                formatFailures = 0;
                lastWidth = s->width;
                lastHeight = s->height;
                lastFormat = format;
            }
        }
        if (send) {
            // The stride equals the width because snapshot rows carry no padding. `s` keeps the
            // bytes leased until the call returns.
            output_.sendFrameNv12(s->bytes.data(), s->width, s->height, s->width);
            std::lock_guard<std::mutex> lock(mutex_);
            ++framesSent_;
        }
    }
}

}  // namespace media
