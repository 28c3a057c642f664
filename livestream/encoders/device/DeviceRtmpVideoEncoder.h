#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QtCore/QString>

#include "livestream/encoders/common/EncodedPacketQueue.h"
#include "livestream/encoders/common/H264Codec.h"
#include "livestream/encoders/device/DeviceRtmpEncodedVideoPacket.h"
#include "livestream/encoders/device/DeviceRtmpVideoSource.h"
#include "livestream/encoders/request/CastStreamStartRequest.h"

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;

// The second stage of a phone source's live-stream video: it encodes the 30
// pictures per second of the same source's DeviceRtmpVideoSource to H.264
// with libx264 (6 Mb/s CBR, High profile, 60-picture groups with 2
// B-frames, BT.709 limited range) and keeps the access units in a bounded
// queue (180 records, trimmed by whole groups) for the publisher.
//
// The picture size follows the source's canvas: a new size (the 16:9
// switch) re-opens the codec in place, empties the queue and raises the
// encoder generation, so the publisher rebuilds its session. Every failure
// after start() halts the encoder for good (isRunning() false, the English
// reason in lastError()); the push is then started anew.
//
// The frame-driven members encode each new frame of the source and stamp it
// with the source's frame index (time base 1/30). The Android Wi-Fi member
// keeps its own 30 ticks per second from its first frame: each tick encodes
// the newest frame, or the held one again, at pts 3000 x tick (time base
// 1/90000); ticks it falls a whole tick behind on are dropped from the
// timeline, and a dropped tick or a skipped source frame forces a key frame.
// Its thread runs below normal priority.
//
// Threads: start() and stop() on the GUI thread; the queries, the waits,
// requestKeyFrame() and copyCodecParameters() on the publisher's threads;
// owns the worker thread "push-h264/<tag>". Lock order: controlMutex_
// before stateMutex_, and the encoder before its video source. The worker
// calls the codec and the source without stateMutex_, except that it opens
// the codec under it.
namespace livestream {

template <DeviceSource S>
class DeviceRtmpVideoEncoder {
public:
    using Source = DeviceRtmpVideoSource<S>;
    using Frame = DeviceRtmpVideoFrame<S>;
    using Packet = DeviceRtmpEncodedVideoPacket<S>;

    static constexpr std::size_t kQueueLimit = 180;

    // Counts since construction, for statistics and benchmarks.
    struct Stats {
        std::uint64_t picturesEncoded = 0;
        std::uint64_t keyPicturesForced =
            0;                            // sent as key frames (request, re-open, discontinuity)
        std::uint64_t sequenceJumps = 0;  // Android Wi-Fi: source frames skipped between ticks
        std::uint64_t ticksDropped = 0;   // Android Wi-Fi: ticks dropped from the timeline
        std::uint64_t packetsQueued = 0;
        std::uint64_t keyPacketsQueued = 0;
    };

    static DeviceRtmpVideoEncoder& instance();

    // Starts the encoder for push `requestId` (not 0) after the member's
    // video source has started. `settings` must equal the defaults of
    // VideoEncodingParameters (names ignoring case, the level exactly "4.1").
    // False with the translated reason in `error` (when not null); a thread
    // that cannot be created gives its English text.
    bool start(const TeskarStream::VideoEncodingParameters& settings, std::uint64_t requestId,
               QString* error);
    static bool validateSettings(const TeskarStream::VideoEncodingParameters& settings,
                                 QString* error);
    // Halts, joins the worker, frees the codec and empties the queue;
    // lastError() keeps its text. Must not be called on the worker thread.
    void stop();

    bool isRunning() const;
    bool isEncoderReady() const;
    // Waits up to `timeoutMs` until the codec is open or the encoder halted,
    // ended or failed; the readiness then, false on the time-out.
    bool waitUntilReady(std::int64_t timeoutMs);
    std::string lastError() const;
    // The codec opening that is open now; 0 while none is.
    std::uint64_t encoderGeneration() const;
    // Fills `parameters` from the open codec (the parameter sets travel as
    // extradata). False for null or while no codec is open.
    bool copyCodecParameters(AVCodecParameters* parameters) const;
    // Makes the next picture an IDR key frame; false unless running with an
    // open codec.
    bool requestKeyFrame();

    // The sequence of the newest record queued since start(), 0 when none.
    std::uint64_t lastPacketSequence() const;
    // Waits up to `timeoutMs` (0 or less: one check) until a record newer
    // than `afterSequence` is queued or the encoder halts or ends; true with
    // the oldest such record in `out`. Records stay queued.
    bool waitForPacket(std::uint64_t afterSequence, std::shared_ptr<Packet>* out,
                       std::int64_t timeoutMs);

    Stats stats() const;

    // The level the codec is opened with for a picture size: 41 ("4.1") up
    // to 8192 macroblocks, else 50 ("5.0").
    static int levelFor(int width, int height, const char** text);

    ~DeviceRtmpVideoEncoder();
    DeviceRtmpVideoEncoder(const DeviceRtmpVideoEncoder&) = delete;
    DeviceRtmpVideoEncoder& operator=(const DeviceRtmpVideoEncoder&) = delete;
    DeviceRtmpVideoEncoder(DeviceRtmpVideoEncoder&&) = delete;
    DeviceRtmpVideoEncoder& operator=(DeviceRtmpVideoEncoder&&) = delete;

private:
    DeviceRtmpVideoEncoder();

    void run();
    void runFrameDriven(AVFrame*& input);
    void runTimeline(AVFrame*& input);
    enum class Take { Frame, Again, SourceEnded };

    bool acceptable(const Frame& frame, std::uint64_t requestId) const;
    // Waits up to 100 ms for the source's next frame after `afterSequence`
    // that belongs to push `requestId`.
    Take takeNextFrame(Source& source, std::uint64_t afterSequence, std::uint64_t requestId,
                       std::shared_ptr<const Frame>* frame) const;
    // First picture and canvas changes: opens or re-opens the codec and the
    // input picture. `reopened` tells that the codec was opened anew for a
    // new size.
    bool prepareCodec(const Frame& frame, AVFrame*& input, bool* reopened);
    // Copies the frame into the input picture and encodes it at `pts`.
    bool encodePicture(const Frame& frame, std::int64_t pts, bool forceKeyFrame, AVFrame* input);
    bool openEncoderLocked(int width, int height);
    void freeCodecLocked();
    void enqueuePacket(const AVPacket& packet);
    void fail(int code, const char* context);
    void failWithMessage(const std::string& text);
    void countStat(std::uint64_t Stats::*field, std::uint64_t amount = 1);

    std::mutex controlMutex_;
    mutable std::mutex stateMutex_;
    std::condition_variable stateChanged_;  // with stateMutex_
    std::condition_variable packetReady_;   // with stateMutex_

    // Guarded by controlMutex_:
    std::thread worker_;

    // Guarded by stateMutex_ (codec_ is also used by the worker without it;
    // only the worker, or start()/stop() while no worker runs, change it):
    bool running_ = false;
    bool halted_ = false;
    bool encoderOpen_ = false;
    bool keyFrameRequested_ = false;
    AVCodecContext* codec_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t requestId_ = 0;
    std::uint64_t generation_ = 0;
    std::string lastError_;
    EncodedPacketQueue<Packet, TrimRule::WholeGroups> queue_{kQueueLimit};
    Stats stats_;
};

using AndroidCableRtmpVideoEncoder = DeviceRtmpVideoEncoder<DeviceSource::AndroidCable>;
using AndroidWifiRtmpVideoEncoder = DeviceRtmpVideoEncoder<DeviceSource::AndroidWifi>;
using AppleCableRtmpVideoEncoder = DeviceRtmpVideoEncoder<DeviceSource::AppleCable>;
using AppleWifiRtmpVideoEncoder = DeviceRtmpVideoEncoder<DeviceSource::AppleWifi>;

extern template class DeviceRtmpVideoEncoder<DeviceSource::AndroidCable>;
extern template class DeviceRtmpVideoEncoder<DeviceSource::AndroidWifi>;
extern template class DeviceRtmpVideoEncoder<DeviceSource::AppleCable>;
extern template class DeviceRtmpVideoEncoder<DeviceSource::AppleWifi>;

}  // namespace livestream
