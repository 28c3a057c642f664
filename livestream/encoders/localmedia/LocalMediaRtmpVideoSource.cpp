/*
 * Turns pictures that arrive at irregular times into a steady frame stream on a fixed canvas.
 * submitFrame() stores a reference to the newest picture, and the worker in run() wakes at each
 * frame time, converts that picture if it is new, and publishes a frame record that readers fetch
 * through waitForFrame() or latestFrame(). Until a first picture is converted the stream shows the
 * blank canvas. Input and output are single slots under one mutex, so a slow side misses pictures
 * instead of building up a backlog.
 */
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoSource.h"

#include <cmath>
#include <new>
#include <system_error>

#include <pthread.h>

#include "livestream/encoders/common/EncoderClock.h"
#include "livestream/encoders/common/NewestFrame.h"
#include "livestream/encoders/common/PictureFormats.h"
#include "livestream/encoders/localmedia/LocalMediaFrameConversion.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace livestream {

LocalMediaRtmpVideoSource& LocalMediaRtmpVideoSource::instance() {
    static LocalMediaRtmpVideoSource source;
    return source;
}

LocalMediaRtmpVideoSource::~LocalMediaRtmpVideoSource() {
    stop();
}

// While a run is active this starts nothing: it returns true for the same canvas and false for
// another one, or while stop() is still joining.
bool LocalMediaRtmpVideoSource::start(std::int32_t canvasWidth, std::int32_t canvasHeight) {
    if (!isLocalMediaCanvas(canvasWidth, canvasHeight)) {
        return false;
    }
    // Declared before the lock guard so that they are destroyed after it: the old picture and
    // frame are freed with the mutex released.
    Input oldInput;
    std::shared_ptr<const Frame> oldOutput;
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) {
        return !stopRequested_ && canvasWidth == canvasWidth_ && canvasHeight == canvasHeight_;
    }
    stopRequested_ = false;
    oldInput = std::move(latestInput_);
    latestInput_ = {};
    oldOutput = std::move(latestOutput_);
    latestOutput_.reset();
    nextInputSequence_ = 1;
    nextOutputSequence_ = 1;
    canvasWidth_ = canvasWidth;
    canvasHeight_ = canvasHeight;
    try {
        // The worker's first lock in run() waits until this function returns, so it sees the
        // canvas and running_ fully set.
        worker_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        stopRequested_ = true;
        return false;
    }
    running_ = true;
    // Opened last, once the run is set up; submitFrame() checks this flag before it takes the
    // mutex.
    accepting_.store(true, std::memory_order_release);
    return true;
}

// running_ stays true until the join is done, so a start() in the meantime is refused instead of
// creating a second worker. The mutex is released for the join because run() locks it on its way.
void LocalMediaRtmpVideoSource::stop() {
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_ && !worker_.joinable()) {
            return;
        }
        // Set under the mutex, so the worker cannot miss it between testing its wait condition and
        // going to sleep.
        stopRequested_ = true;
        accepting_.store(false, std::memory_order_release);
        worker = std::move(worker_);
    }
    tick_.notify_all();
    frameReady_.notify_all();
    if (worker.joinable()) {
        worker.join();
    }
    Input oldInput;
    std::shared_ptr<const Frame> oldOutput;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        oldInput = std::move(latestInput_);
        latestInput_ = {};
        oldOutput = std::move(latestOutput_);
        latestOutput_.reset();
    }
    frameReady_.notify_all();
}

bool LocalMediaRtmpVideoSource::isRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ && !stopRequested_;
}

bool LocalMediaRtmpVideoSource::canvasSize(std::int32_t* width, std::int32_t* height) const {
    if (width == nullptr || height == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || stopRequested_ || !isLocalMediaCanvas(canvasWidth_, canvasHeight_)) {
        return false;
    }
    *width = canvasWidth_;
    *height = canvasHeight_;
    return true;
}

void LocalMediaRtmpVideoSource::submitFrame(const AVFrame* frame, double presentationSeconds) {
    if (frame == nullptr || frame->width <= 0 || frame->height <= 0 ||
        !accepting_.load(std::memory_order_acquire)) {
        return;
    }
    // Both references are released after the lock.
    std::shared_ptr<const AVFrame> clone = cloneFrameShared(frame);
    if (!clone) {
        return;
    }
    Input previous;
    std::lock_guard<std::mutex> lock(mutex_);
    // The run may have been stopped since the unlocked test of accepting_; without this second
    // test a picture could be stored after stop() has emptied the slot, and be held until the next
    // run.
    if (!running_ || stopRequested_) {
        return;
    }
    previous = std::move(latestInput_);
    latestInput_.frame = std::move(clone);
    latestInput_.presentationSeconds =
        std::isfinite(presentationSeconds) ? presentationSeconds : 0.0;
    // The number tells run() whether the slot holds a new picture. One that is replaced before the
    // next frame time is never converted.
    latestInput_.sequence = nextInputSequence_++;
}

bool LocalMediaRtmpVideoSource::waitForFrame(std::uint64_t afterSequence,
                                             std::shared_ptr<const Frame>* out,
                                             std::int64_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return waitForNewerFrame(lock, frameReady_, stopRequested_, latestOutput_, afterSequence, out,
                             timeoutMs);
}

std::shared_ptr<const LocalMediaRtmpVideoSource::Frame> LocalMediaRtmpVideoSource::latestFrame()
    const {
    std::lock_guard<std::mutex> lock(mutex_);
    return latestOutput_;
}

void LocalMediaRtmpVideoSource::run() {
    pthread_setname_np(pthread_self(), "push-src/lm");
    std::int64_t frameTime = clockNowNs();
    int canvasWidth = 0;
    int canvasHeight = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        canvasWidth = canvasWidth_;
        canvasHeight = canvasHeight_;
    }
    // Should this allocation fail, picture is empty and nothing is published until a conversion
    // succeeds.
    std::shared_ptr<const std::vector<std::uint8_t>> picture =
        makeBlankCanvas(canvasWidth, canvasHeight);
    std::int64_t frameCounter = 0;
    // Input numbers start at 1, so 0 means nothing has been converted yet.
    std::uint64_t convertedInput = 0;
    double pictureSeconds = 0.0;
    PictureScaler scaler;

    for (;;) {
        Input input;
        std::shared_ptr<const Frame> replaced;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The first deadline is the thread's own start time, so the first frame goes out at
            // once. stop() ends the sleep early through stopRequested_.
            tick_.wait_until(lock, steadyTimeAt(frameTime), [&] { return stopRequested_; });
            if (stopRequested_) {
                break;
            }
            // Copying the slot takes a shared reference, which keeps the picture alive while it is
            // converted without the mutex and submitFrame() may already be replacing it.
            input = latestInput_;
        }
        if (input.frame && input.sequence != convertedInput) {
            std::shared_ptr<const std::vector<std::uint8_t>> converted;
            // After a failure convertedInput keeps its old value, so the same input is tried again
            // at the next frame time, and the previous picture is repeated meanwhile.
            if (convertLocalMediaFrame(*input.frame, canvasWidth, canvasHeight, scaler,
                                       &converted)) {
                picture = std::move(converted);
                pictureSeconds = input.presentationSeconds;
                convertedInput = input.sequence;
            }
        }
        if (picture) {
            std::shared_ptr<Frame> frame;
            try {
                // When memory runs out this frame time is passed over; frameCounter does not
                // advance, so the pts of the published frames stay consecutive.
                frame = std::make_shared<Frame>();
            } catch (const std::bad_alloc&) {
            }
            if (frame) {
                // Repeated frames share one picture buffer; a repeat costs a small record, not a
                // copy of the pixels.
                frame->data = picture;
                frame->width = canvasWidth;
                frame->height = canvasHeight;
                frame->lineSize = {canvasWidth, canvasWidth / 2, canvasWidth / 2};
                frame->pts = frameCounter++;
                frame->sourceTimestamp = pictureSeconds;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // A stop may have come during the conversion; leaving here keeps a late frame
                    // out of the ending run.
                    if (stopRequested_) {
                        break;
                    }
                    frame->sequence = nextOutputSequence_++;
                    // The old frame moves to a variable of the loop body, so if this was its last
                    // reference it is freed after the mutex is released.
                    replaced = std::move(latestOutput_);
                    latestOutput_ = std::move(frame);
                }
                frameReady_.notify_all();
            }
        }
        // Deadlines advance by a fixed period, so small delays do not add up. With period P and a
        // deadline at T, work done at T + 0.5P leaves the next deadline at T + P, but work done at
        // T + 1.2P moves it to T + 2.2P: missed frame times are dropped, not made up in a burst.
        frameTime += kFramePeriodNs;
        if (const std::int64_t now = clockNowNs(); now >= frameTime) {
            frameTime = now + kFramePeriodNs;
        }
    }
}

}  // namespace livestream
