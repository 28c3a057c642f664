#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QtCore/QString>

#include "livestream/encoders/device/DeviceFrameConversion.h"
#include "livestream/encoders/device/DeviceMember.h"
#include "livestream/encoders/device/DeviceRtmpVideoFrame.h"
#include "livestream/encoders/request/CastStreamStartRequest.h"

struct AVFrame;

// The first stage of a phone source's live-stream video: it keeps the newest
// decoded picture of the cast and, on a thread of its own, turns it into a
// constant 30 pictures per second stream of limited-range BT.709 YUV 4:2:0
// at the push canvas (DeviceFrameConversion), for the H.264 encoder of the
// same source. Each new input picture is converted once and repeated until
// the next one arrives or the 16:9 mode changes; no frame is published
// before the first successful conversion.
//
// One process-wide object per member (AndroidCableRtmpVideoSource,
// AndroidWifiRtmpVideoSource, AppleCableRtmpVideoSource,
// AppleWifiRtmpVideoSource), reached through instance().
//
// Threads: start(), stop() and setProportion16_9() on the GUI thread;
// submitFrame() on the cast's render thread (it never waits for the frame
// thread: it takes a reference to the picture and swaps one pointer under a
// short lock); waitForFrame() and latestFrame() on the encoder's thread;
// isRunning() anywhere. Owns the frame thread "push-src/<tag>".
// Lock order: controlMutex_ before stateMutex_; stateMutex_ is never held
// while converting, allocating a record or joining.
namespace livestream {

template <DeviceSource S>
class DeviceRtmpVideoSource {
public:
    using Frame = DeviceRtmpVideoFrame<S>;

    // Counts since construction, for statistics and tests.
    struct Counters {
        std::uint64_t submitted = 0;   // pictures taken by submitFrame()
        std::uint64_t superseded = 0;  // taken pictures replaced before the frame thread saw them
        std::uint64_t conversionFailures = 0;
        std::uint64_t published = 0;  // frame records published
    };

    static DeviceRtmpVideoSource& instance();

    // Starts a run for push `requestId` with the canvas of `settings` (each
    // canvas side even and within 1..4096, 30/1 fps, switch2 and switch3
    // set). False with the translated reason in `error` (when not null) for
    // bad settings, a source that is running or not yet stopped, or a thread
    // that cannot be created.
    bool start(const TeskarStream::VideoEncodingParameters& settings, std::uint64_t requestId,
               bool proportion16_9, QString* error);
    bool start(const TeskarStream::VideoEncodingParameters& settings, std::uint64_t requestId,
               QString* error);
    static bool validateSettings(const TeskarStream::VideoEncodingParameters& settings,
                                 QString* error);
    // Ends the run and joins the frame thread; nothing when stopped. Must
    // not be called on the frame thread.
    void stop();
    bool isRunning() const;
    // Fixed 16:9 canvas (true) or source-shaped canvas; a change re-converts
    // the current picture at once.
    void setProportion16_9(bool enabled);

    // The render loop's hand-off. Ignored for a null frame, an empty first
    // plane, a side outside 1..4096, a negative pixel format or a source that
    // is not running. The caller keeps owning `frame`.
    void submitFrame(const AVFrame* frame);

    // Waits up to `timeoutMs` (0 or less: one check) for a published frame
    // with a sequence above `afterSequence`; true with the newest frame in
    // `out`. False at once for a null `out` or a stopping source.
    bool waitForFrame(std::uint64_t afterSequence, std::shared_ptr<const Frame>* out,
                      std::int64_t timeoutMs);
    // The newest published frame; empty when none.
    std::shared_ptr<const Frame> latestFrame() const;

    Counters counters() const;

    // Test seam: while running, publishes `frame` as the newest frame with
    // the next sequence number, as the frame thread would.
    void publishForTesting(std::shared_ptr<Frame> frame);

    ~DeviceRtmpVideoSource();
    DeviceRtmpVideoSource(const DeviceRtmpVideoSource&) = delete;
    DeviceRtmpVideoSource& operator=(const DeviceRtmpVideoSource&) = delete;
    DeviceRtmpVideoSource(DeviceRtmpVideoSource&&) = delete;
    DeviceRtmpVideoSource& operator=(DeviceRtmpVideoSource&&) = delete;

private:
    struct Input {
        std::shared_ptr<const AVFrame> frame;
        double timestamp = 0.0;  // seconds since start()
        std::uint64_t sequence = 0;
    };

    DeviceRtmpVideoSource();
    void run();
    void publishLocked(std::shared_ptr<Frame> frame);

    std::mutex controlMutex_;
    mutable std::mutex stateMutex_;
    std::condition_variable tick_;        // with stateMutex_: the frame thread's sleep
    std::condition_variable frameReady_;  // with stateMutex_: a frame was published or the run ends

    // Guarded by controlMutex_:
    std::thread worker_;

    // Guarded by stateMutex_:
    bool running_ = false;
    bool stopRequested_ = false;
    Input latestInput_;
    std::shared_ptr<const Frame> latestOutput_;
    std::uint64_t nextInputSequence_ = 1;
    std::uint64_t nextOutputSequence_ = 1;
    TeskarStream::VideoEncodingParameters settings_;
    bool proportion16_9_ = false;
    std::uint64_t settingsGeneration_ = 1;
    std::uint8_t orientation_ = 0;
    std::uint64_t requestId_ = 0;
    std::int64_t startTimeNs_ = 0;
    std::uint64_t takenInputSequence_ = 0;  // newest input the frame thread copied
    Counters counters_;

    // submitFrame()'s lock-free first test: a run is accepting pictures.
    std::atomic<bool> accepting_{false};

    // Frame thread only (released by stop() after the join):
    DeviceFrameConverter converter_;
};

using AndroidCableRtmpVideoSource = DeviceRtmpVideoSource<DeviceSource::AndroidCable>;
using AndroidWifiRtmpVideoSource = DeviceRtmpVideoSource<DeviceSource::AndroidWifi>;
using AppleCableRtmpVideoSource = DeviceRtmpVideoSource<DeviceSource::AppleCable>;
using AppleWifiRtmpVideoSource = DeviceRtmpVideoSource<DeviceSource::AppleWifi>;

extern template class DeviceRtmpVideoSource<DeviceSource::AndroidCable>;
extern template class DeviceRtmpVideoSource<DeviceSource::AndroidWifi>;
extern template class DeviceRtmpVideoSource<DeviceSource::AppleCable>;
extern template class DeviceRtmpVideoSource<DeviceSource::AppleWifi>;

}  // namespace livestream
