/*
 * Turns phone pictures that arrive at irregular times into an evenly paced stream of converted
 * canvas frames. submitFrame() keeps just the newest input; the worker in run() wakes on a fixed
 * period, converts that input if it or the settings changed, and publishes the result, repeating
 * the last picture when nothing new came. Consumers block in waitForFrame() or read latestFrame().
 * stateMutex_ guards the data shared between these threads, while controlMutex_ serialises start()
 * and stop() and is taken first. Input submitted before start() or after stop() is dropped.
 */
#include "livestream/encoders/device/DeviceRtmpVideoSource.h"

#include <new>
#include <string>
#include <system_error>

#include <pthread.h>

#include <QtCore/QCoreApplication>

#include "livestream/encoders/common/EncoderClock.h"
#include "livestream/encoders/common/NewestFrame.h"
#include "livestream/encoders/common/PictureFormats.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace livestream {

namespace {

// Bounds the submitted pictures as well as the canvas sides in the settings.
constexpr int kMaxInputSide = 4096;

void setError(QString* error, const char* text) {
    if (error != nullptr) {
        *error = QCoreApplication::translate("TeskarTextDef", text);
    }
}

// The side must be even because the chroma planes are half as wide and high as the canvas: 1080
// passes, 1081 does not.
bool validCanvasSide(std::int32_t side) {
    return side >= 1 && side <= kMaxInputSide && side % 2 == 0;
}

}  // namespace

// Each device member gets its own source, built on first use; C++ makes that first initialisation
// thread-safe.
template <DeviceSource S>
DeviceRtmpVideoSource<S>& DeviceRtmpVideoSource<S>::instance() {
    static DeviceRtmpVideoSource source;
    return source;
}

template <DeviceSource S>
DeviceRtmpVideoSource<S>::DeviceRtmpVideoSource() : converter_(deviceMember(S).plainScalerFormat) {
}

// A std::thread destroyed while still joinable terminates the process, so the worker is joined
// here first.
template <DeviceSource S>
DeviceRtmpVideoSource<S>::~DeviceRtmpVideoSource() {
    stop();
}

// Both orientations are checked although a run uses one, because the orientation is unknown until
// the first picture arrives. The rate is compared term by term, so 60/2 is refused even though it
// equals 30/1.
template <DeviceSource S>
bool DeviceRtmpVideoSource<S>::validateSettings(const TeskarStream::VideoEncodingParameters& s,
                                                QString* error) {
    if (!validCanvasSide(s.landscapeWidth) || !validCanvasSide(s.landscapeHeight) ||
        !validCanvasSide(s.portraitWidth) || !validCanvasSide(s.portraitHeight)) {
        setError(error, kCanvasText);
        return false;
    }
    if (s.frameRateNum != 30 || s.frameRateDen != 1 || !s.switch2 || !s.switch3) {
        setError(error, deviceMember(S).sourceParametersText);
        return false;
    }
    return true;
}

// Starts with the canvas shaped after the source picture instead of the fixed sizes from the
// settings.
template <DeviceSource S>
bool DeviceRtmpVideoSource<S>::start(const TeskarStream::VideoEncodingParameters& settings,
                                     std::uint64_t requestId, QString* error) {
    return start(settings, requestId, false, error);
}

template <DeviceSource S>
bool DeviceRtmpVideoSource<S>::start(const TeskarStream::VideoEncodingParameters& settings,
                                     std::uint64_t requestId, bool proportion16_9, QString* error) {
    // Checked before any lock or change, so refused settings leave a current run untouched.
    if (!validateSettings(settings, error)) {
        return false;
    }
    std::lock_guard<std::mutex> control(controlMutex_);
    // Declared before the state lock, so they are destroyed after it is released and old pictures
    // are not freed under stateMutex_.
    Input oldInput;
    std::shared_ptr<const Frame> oldOutput;
    // Held until start() returns: the new worker blocks on this mutex in its first pass and so
    // can't see half-set state.
    std::lock_guard<std::mutex> state(stateMutex_);
    if (running_ || worker_.joinable()) {
        setError(error, deviceMember(S).sourceNotStoppedText);
        return false;
    }
    stopRequested_ = false;
    oldInput = std::move(latestInput_);
    latestInput_ = {};
    oldOutput = std::move(latestOutput_);
    latestOutput_.reset();
    nextInputSequence_ = 1;
    nextOutputSequence_ = 1;
    settings_ = settings;
    proportion16_9_ = proportion16_9;
    // run() begins with a seen generation of 0, so the value 1 makes its first pass go ahead
    // without waiting. counters_ is left alone and keeps adding up across runs.
    settingsGeneration_ = 1;
    orientation_ = 0;
    requestId_ = requestId;
    startTimeNs_ = clockNowNs();
    takenInputSequence_ = 0;
    try {
        worker_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        stopRequested_ = true;
        setError(error, deviceMember(S).sourceThreadText);
        return false;
    }
    running_ = true;
    // Opened last, when the run is fully set up; submitFrame() reads it without the mutex.
    accepting_.store(true, std::memory_order_release);
    return true;
}

// Holds controlMutex_ through the join, so a start() from another thread waits until the old run
// is gone. The worker itself must never call this, as it would wait for its own end.
template <DeviceSource S>
void DeviceRtmpVideoSource<S>::stop() {
    std::lock_guard<std::mutex> control(controlMutex_);
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        if (!running_ && !worker_.joinable()) {
            return;
        }
        stopRequested_ = true;
        accepting_.store(false, std::memory_order_release);
    }
    tick_.notify_all();
    frameReady_.notify_all();
    // Joined without stateMutex_, because the worker needs that mutex to notice stopRequested_.
    worker_.join();
    Input oldInput;
    std::shared_ptr<const Frame> oldOutput;
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        running_ = false;
        oldInput = std::move(latestInput_);
        latestInput_ = {};
        oldOutput = std::move(latestOutput_);
        latestOutput_.reset();
        orientation_ = 0;
        requestId_ = 0;
    }
    // Safe to release only after the join, since the worker uses the converter without a lock.
    converter_.release();
    frameReady_.notify_all();
}

template <DeviceSource S>
bool DeviceRtmpVideoSource<S>::isRunning() const {
    // Turns false as soon as stop() raises its flag, even while the worker is still finishing a
    // pass.
    std::lock_guard<std::mutex> state(stateMutex_);
    return running_ && !stopRequested_;
}

template <DeviceSource S>
void DeviceRtmpVideoSource<S>::setProportion16_9(bool enabled) {
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        if (enabled == proportion16_9_) {
            return;
        }
        proportion16_9_ = enabled;
        // The new generation wakes the worker before its tick and makes it convert the held input
        // again, so the canvas changes even if no new picture arrives.
        ++settingsGeneration_;
    }
    tick_.notify_all();
}

template <DeviceSource S>
void DeviceRtmpVideoSource<S>::submitFrame(const AVFrame* frame) {
    if (frame == nullptr || frame->data[0] == nullptr || frame->width < 1 ||
        frame->width > kMaxInputSide || frame->height < 1 || frame->height > kMaxInputSide ||
        frame->format < 0) {
        return;
    }
    // A cheap test that spares the clone while stopped. It is repeated under the mutex below,
    // because stop() may run in between.
    if (!accepting_.load(std::memory_order_acquire)) {
        return;
    }
    // Both references are released after the lock: freeing a picture may
    // hand its buffer back to the decoder's pool.
    std::shared_ptr<const AVFrame> clone = cloneFrameShared(frame);
    if (!clone) {
        return;
    }
    const std::int64_t now = clockNowNs();
    Input previous;
    std::lock_guard<std::mutex> state(stateMutex_);
    if (!running_ || stopRequested_) {
        return;
    }
    // Counts an input that was replaced before the worker took it: with input 5 stored and 4 the
    // last taken, the arrival of 6 counts 5 as superseded.
    if (latestInput_.sequence > takenInputSequence_) {
        ++counters_.superseded;
    }
    ++counters_.submitted;
    previous = std::move(latestInput_);
    latestInput_.frame = std::move(clone);
    latestInput_.timestamp = static_cast<double>(now - startTimeNs_) / 1e9;
    latestInput_.sequence = nextInputSequence_++;
}

// One output is held, not a queue: a reader that last saw sequence 7 when 9 is the newest gets 9
// and has skipped 8.
template <DeviceSource S>
bool DeviceRtmpVideoSource<S>::waitForFrame(std::uint64_t afterSequence,
                                            std::shared_ptr<const Frame>* out,
                                            std::int64_t timeoutMs) {
    std::unique_lock<std::mutex> state(stateMutex_);
    return waitForNewerFrame(state, frameReady_, stopRequested_, latestOutput_, afterSequence, out,
                             timeoutMs);
}

template <DeviceSource S>
std::shared_ptr<const typename DeviceRtmpVideoSource<S>::Frame>
DeviceRtmpVideoSource<S>::latestFrame() const {
    std::lock_guard<std::mutex> state(stateMutex_);
    return latestOutput_;
}

template <DeviceSource S>
typename DeviceRtmpVideoSource<S>::Counters DeviceRtmpVideoSource<S>::counters() const {
    std::lock_guard<std::mutex> state(stateMutex_);
    return counters_;
}

// The caller holds stateMutex_, moves the old latestOutput_ out beforehand so that it is freed
// after unlocking, and notifies frameReady_ itself. The sequence is assigned here so that numbers
// follow publishing order.
template <DeviceSource S>
void DeviceRtmpVideoSource<S>::publishLocked(std::shared_ptr<Frame> frame) {
    frame->sequence = nextOutputSequence_++;
    latestOutput_ = std::move(frame);
    ++counters_.published;
}

// Shares the sequence numbering with the worker but keeps the other fields, such as pts and
// requestId, as the caller set them.
template <DeviceSource S>
void DeviceRtmpVideoSource<S>::publishForTesting(std::shared_ptr<Frame> frame) {
    std::shared_ptr<const Frame> previous;
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        if (!running_ || stopRequested_ || !frame) {
            return;
        }
        previous = std::move(latestOutput_);
        publishLocked(std::move(frame));
    }
    frameReady_.notify_all();
}

template <DeviceSource S>
void DeviceRtmpVideoSource<S>::run() {
    const std::string name = std::string("push-src/") + deviceMember(S).tag;
    // Linux limits thread names to 15 characters and rejects longer ones; the prefix takes 9,
    // which leaves 6 for the tag.
    pthread_setname_np(pthread_self(), name.c_str());

    std::int64_t frameTime = clockNowNs();
    std::shared_ptr<const std::vector<std::uint8_t>> picture;  // the last converted picture
    double pictureTimestamp = 0.0;
    int canvasWidth = 0;
    int canvasHeight = 0;
    int firstWidth = 0;
    int firstHeight = 0;
    std::uint8_t orientation = 0;
    // The attempt is remembered even when conversion fails, so a bad picture is not tried again on
    // each tick.
    std::uint64_t attemptedInput = 0;
    std::uint64_t attemptedGeneration = 0;
    std::uint64_t seenGeneration = 0;
    std::int64_t frameCounter = 0;

    for (;;) {
        Input input;
        std::shared_ptr<const Frame> replaced;
        bool proportion16_9 = false;
        std::uint64_t generation = 0;
        std::uint64_t requestId = 0;
        int landscapeWidth = 0;
        int landscapeHeight = 0;
        int portraitWidth = 0;
        int portraitHeight = 0;
        {
            std::unique_lock<std::mutex> state(stateMutex_);
            // A settings change ends the wait early, and that pass takes the place of the pending
            // tick: woken at 80 ms for a tick due at 100 ms, the next one is due one period after
            // 100 ms.
            tick_.wait_until(state, steadyTimeAt(frameTime), [&] {
                return stopRequested_ || settingsGeneration_ != seenGeneration;
            });
            if (stopRequested_) {
                break;
            }
            // Copied, not moved, so the input stays available for another conversion after a
            // settings change. The settings are copied too, which lets the conversion run without
            // the mutex.
            input = latestInput_;
            if (input.sequence > takenInputSequence_) {
                takenInputSequence_ = input.sequence;
            }
            landscapeWidth = settings_.landscapeWidth;
            landscapeHeight = settings_.landscapeHeight;
            portraitWidth = settings_.portraitWidth;
            portraitHeight = settings_.portraitHeight;
            proportion16_9 = proportion16_9_;
            generation = settingsGeneration_;
            requestId = requestId_;
        }
        seenGeneration = generation;

        // The orientation and the size it was decided on stay for the run.
        if (orientation == 0 && input.frame) {
            firstWidth = input.frame->width;
            firstHeight = input.frame->height;
            // 1920x1080 gives 1 and 1080x1920 gives 2; a square picture counts as landscape.
            orientation = firstWidth >= firstHeight ? 1 : 2;
            std::lock_guard<std::mutex> state(stateMutex_);
            if (!stopRequested_) {
                orientation_ = orientation;
            }
        }
        if (orientation != 0) {
            int width = canvasWidth;
            int height = canvasHeight;
            if (proportion16_9) {
                width = orientation == 1 ? landscapeWidth : portraitWidth;
                height = orientation == 1 ? landscapeHeight : portraitHeight;
            } else {
                int shapedWidth = 0;
                int shapedHeight = 0;
                // If no shape can be computed, the canvas stays as it was.
                if (computeSourceShapedCanvas(firstWidth, firstHeight, orientation, &shapedWidth,
                                              &shapedHeight)) {
                    width = shapedWidth;
                    height = shapedHeight;
                }
            }
            if (width != canvasWidth || height != canvasHeight) {
                // The held picture has the old plane sizes and can't be shown on the new canvas;
                // nothing is published until a conversion for the new size succeeds.
                picture.reset();
                canvasWidth = width;
                canvasHeight = height;
            }

            if (input.frame &&
                (input.sequence != attemptedInput || generation != attemptedGeneration)) {
                attemptedInput = input.sequence;
                attemptedGeneration = generation;
                std::shared_ptr<const std::vector<std::uint8_t>> converted;
                if (converter_.convert(*input.frame, orientation, proportion16_9, canvasWidth,
                                       canvasHeight, &converted)) {
                    std::lock_guard<std::mutex> state(stateMutex_);
                    // If the settings changed during the conversion, the result is dropped. The
                    // next pass then starts at once, as its generation differs from the seen one,
                    // and converts the same input again.
                    if (!stopRequested_ && settingsGeneration_ == generation) {
                        picture = std::move(converted);
                        pictureTimestamp = input.timestamp;
                    }
                } else {
                    std::lock_guard<std::mutex> state(stateMutex_);
                    // The earlier picture, if there is one for this canvas, goes on being
                    // repeated.
                    ++counters_.conversionFailures;
                }
            }

            if (picture) {
                std::shared_ptr<Frame> frame;
                try {
                    frame = std::make_shared<Frame>();
                } catch (const std::bad_alloc&) {
                }
                if (frame) {
                    // Repeated frames share this buffer, so a still screen costs one small frame
                    // object per tick and no new planes.
                    frame->data = picture;
                    frame->width = canvasWidth;
                    frame->height = canvasHeight;
                    frame->lineSize = {canvasWidth, canvasWidth / 2, canvasWidth / 2};
                    // Advances only when a frame object exists, so a tick without a picture or
                    // memory leaves no gap in pts.
                    frame->pts = frameCounter++;
                    frame->sourceTimestamp = pictureTimestamp;
                    frame->requestId = requestId;
                    frame->orientation = orientation;
                    {
                        std::lock_guard<std::mutex> state(stateMutex_);
                        if (stopRequested_) {
                            break;
                        }
                        // Moved out so that the old frame is freed at the end of the pass, outside
                        // the lock.
                        replaced = std::move(latestOutput_);
                        publishLocked(std::move(frame));
                    }
                    frameReady_.notify_all();
                }
            }
        }

        // A late thread starts its schedule again from now instead of
        // catching up with a burst of frames.
        frameTime += kFramePeriodNs;
        // With a period of about 33 ms and a tick due at 100, a pass that ends at 120 keeps 133 as
        // the next time, while one that ends at 140 moves it to 173.
        if (const std::int64_t now = clockNowNs(); now >= frameTime) {
            frameTime = now + kFramePeriodNs;
        }
    }
}

// The member bodies are in this source file, so other files can link only to the instantiations
// listed here; a new device source needs its own line.
template class DeviceRtmpVideoSource<DeviceSource::AndroidCable>;
template class DeviceRtmpVideoSource<DeviceSource::AndroidWifi>;
template class DeviceRtmpVideoSource<DeviceSource::AppleCable>;
template class DeviceRtmpVideoSource<DeviceSource::AppleWifi>;

}  // namespace livestream
