#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "livestream/encoders/localmedia/LocalMediaRtmpVideoFrame.h"

struct AVFrame;

// The first stage of the live-stream video while local media plays: it
// keeps the newest picture the local player puts on screen and, on a thread
// of its own, publishes 30 pictures per second on a fixed 1920x1080 or
// 1080x1920 canvas, each picture fitted inside with black bars. Black frames
// flow from the first frame time on, before any picture arrives; a failed
// conversion is tried again at the next frame time. Keeps no error text.
//
// Threads: start(), stop() and canvasSize() on the GUI thread; submitFrame()
// on the local player's render thread (never waits for the frame thread);
// waitForFrame() on the encoder's thread. Owns the frame thread
// "push-src/lm". One mutex guards everything; it is never held while
// converting or joining.
namespace livestream {

class LocalMediaRtmpVideoSource {
public:
    using Frame = LocalMediaRtmpVideoFrame;

    static LocalMediaRtmpVideoSource& instance();

    // 1920x1080 or 1080x1920; any other canvas gives false. A running
    // source is not restarted: true when it runs with the same canvas and is
    // not stopping, false otherwise. False when the thread cannot be made.
    bool start(std::int32_t canvasWidth, std::int32_t canvasHeight);
    // Ends the run and joins the frame thread; nothing when stopped. Must
    // not be called on the frame thread.
    void stop();
    bool isRunning() const;
    // The running canvas; false for null pointers or a source that is not
    // running.
    bool canvasSize(std::int32_t* width, std::int32_t* height) const;

    // The local player's hand-off of a displayed picture and its
    // presentation time (a non-finite time counts as 0). Ignored for a null
    // frame, a side of 0 or less, or a source that is not running. The
    // caller keeps owning `frame`.
    void submitFrame(const AVFrame* frame, double presentationSeconds);

    bool waitForFrame(std::uint64_t afterSequence, std::shared_ptr<const Frame>* out,
                      std::int64_t timeoutMs);
    std::shared_ptr<const Frame> latestFrame() const;

    ~LocalMediaRtmpVideoSource();
    LocalMediaRtmpVideoSource(const LocalMediaRtmpVideoSource&) = delete;
    LocalMediaRtmpVideoSource& operator=(const LocalMediaRtmpVideoSource&) = delete;
    LocalMediaRtmpVideoSource(LocalMediaRtmpVideoSource&&) = delete;
    LocalMediaRtmpVideoSource& operator=(LocalMediaRtmpVideoSource&&) = delete;

private:
    struct Input {
        std::shared_ptr<const AVFrame> frame;
        double presentationSeconds = 0.0;
        std::uint64_t sequence = 0;
    };

    LocalMediaRtmpVideoSource() = default;
    void run();

    mutable std::mutex mutex_;
    std::condition_variable tick_;        // the frame thread's sleep; woken early only by stop()
    std::condition_variable frameReady_;  // a frame was published or the run ends

    // Guarded by mutex_:
    bool running_ = false;
    bool stopRequested_ = false;
    std::thread worker_;
    Input latestInput_;
    std::shared_ptr<const Frame> latestOutput_;
    std::uint64_t nextInputSequence_ = 1;
    std::uint64_t nextOutputSequence_ = 1;
    std::int32_t canvasWidth_ = 0;
    std::int32_t canvasHeight_ = 0;

    // submitFrame()'s lock-free first test: a run is accepting pictures.
    std::atomic<bool> accepting_{false};
};

}  // namespace livestream
