#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "livestream/encoders/common/EncodedPacketQueue.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpEncodedVideoPacket.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoFrame.h"

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;

// The second stage of the live-stream video while local media plays: it
// encodes the local-media video source's 30 fps stream to H.264 (libx264,
// 5 Mb/s CBR, no B-frames, 60-picture groups, zero-latency tuning) and keeps
// the access units in a bounded queue (180 records, trimmed by whole
// groups) for the publisher. In the destination compatibility mode the
// stream is Main profile with a 5,000 kbit buffer, otherwise High profile
// with 10,000 kbit. The picture size is the source's canvas for the whole
// run; a frame of another size is a failure. Every failure halts the
// encoder for good (isRunning() false, the English reason in lastError()).
//
// Threads: start() and stop() on the GUI thread; the queries, the wait,
// requestKeyFrame() and copyCodecParameters() on the publisher's thread;
// owns the worker thread "push-h264/lm". Lock order: this encoder's mutex
// before its video source's. The codec context is created and freed only
// while no worker runs.
namespace livestream {

class LocalMediaRtmpVideoEncoder {
public:
    using Packet = LocalMediaRtmpEncodedVideoPacket;
    static constexpr std::size_t kQueueLimit = 180;

    static LocalMediaRtmpVideoEncoder& instance();

    // Opens the codec for the running source's canvas and starts the worker.
    // A running encoder is not restarted: true with the same mode, false
    // (and a text in lastError()) with the other.
    bool start(bool destinationCompatibilityMode);
    void stop();

    bool isRunning() const;
    std::string lastError() const;
    std::uint64_t lastPacketSequence() const;
    bool requestKeyFrame();
    bool copyCodecParameters(AVCodecParameters* parameters) const;
    bool waitForPacket(std::uint64_t afterSequence, std::shared_ptr<Packet>* out,
                       std::int64_t timeoutMs);
    std::int32_t width() const;
    std::int32_t height() const;

    ~LocalMediaRtmpVideoEncoder();
    LocalMediaRtmpVideoEncoder(const LocalMediaRtmpVideoEncoder&) = delete;
    LocalMediaRtmpVideoEncoder& operator=(const LocalMediaRtmpVideoEncoder&) = delete;
    LocalMediaRtmpVideoEncoder(LocalMediaRtmpVideoEncoder&&) = delete;
    LocalMediaRtmpVideoEncoder& operator=(LocalMediaRtmpVideoEncoder&&) = delete;

private:
    LocalMediaRtmpVideoEncoder();
    bool openEncoderLocked();
    void run();
    void enqueuePacket(const AVPacket& packet);
    void fail(int code, const char* message);
    void freeCodecLocked();

    mutable std::mutex mutex_;
    std::condition_variable packetReady_;

    // Guarded by mutex_ (codec_ is used by the worker without it: it only
    // changes while no worker runs):
    bool running_ = false;
    bool halted_ = false;
    bool keyFrameRequested_ = false;
    bool destinationCompatibilityMode_ = false;
    std::thread worker_;
    AVCodecContext* codec_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::string lastError_;
    EncodedPacketQueue<Packet, TrimRule::WholeGroups> queue_{kQueueLimit};
};

}  // namespace livestream
