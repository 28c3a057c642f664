/*
 * Runs a worker thread that pulls pictures from the local-media video source, encodes them with
 * libavcodec and queues the packets for readers blocked in waitForPacket(). start() opens the
 * codec before the worker exists, and the codec is freed only after the worker has been joined,
 * which is what lets the worker use it without the mutex. halted_ asks the worker to end or
 * records its failure, while running_ is cleared by the worker itself as its last change of state.
 * A run also ends by itself when the source stops, and its packets then stay queued until the next
 * start() or stop().
 */
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoEncoder.h"

#include <new>
#include <system_error>

#include <pthread.h>

#include "livestream/encoders/common/CodecPump.h"
#include "livestream/encoders/common/EncodedPacketSignal.h"
#include "livestream/encoders/common/EncoderClock.h"
#include "livestream/encoders/common/FfmpegCompat.h"
#include "livestream/encoders/common/FfmpegErrorText.h"
#include "livestream/encoders/common/H264Codec.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace livestream {

LocalMediaRtmpVideoEncoder& LocalMediaRtmpVideoEncoder::instance() {
    static LocalMediaRtmpVideoEncoder encoder;
    return encoder;
}

// Function-local statics are destroyed in the reverse order of their completed construction, so
// touching the source here puts its destruction after this object's destructor, which joins the
// worker.
LocalMediaRtmpVideoEncoder::LocalMediaRtmpVideoEncoder() {
    // The source outlives the encoder whose worker reads it.
    LocalMediaRtmpVideoSource::instance();
}

LocalMediaRtmpVideoEncoder::~LocalMediaRtmpVideoEncoder() {
    stop();
}

void LocalMediaRtmpVideoEncoder::freeCodecLocked() {
    avcodec_free_context(&codec_);
}

// Also serves as the restart after a failed or finished run: such a run leaves a joinable worker,
// the codec and its packets behind, and these are cleared before the new run is set up. On failure
// no worker is left running and lastError() holds the reason.
bool LocalMediaRtmpVideoEncoder::start(bool destinationCompatibilityMode) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (running_ && !halted_) {
        if (destinationCompatibilityMode == destinationCompatibilityMode_) {
            return true;
        }
        lastError_ =
            "H.264 encoder is already running with a different destination "
            "compatibility mode";
        return false;
    }
    // The mutex is released for the join because the ending worker still has to lock it to clear
    // running_; joining with it held would deadlock.
    if (worker_.joinable()) {
        std::thread ended = std::move(worker_);
        lock.unlock();
        ended.join();
        lock.lock();
    }
    freeCodecLocked();
    queue_.restart();
    lastError_.clear();
    halted_ = false;
    keyFrameRequested_ = false;
    destinationCompatibilityMode_ = destinationCompatibilityMode;
    width_ = 0;
    height_ = 0;
    LocalMediaRtmpVideoSource& source = LocalMediaRtmpVideoSource::instance();
    if (!source.isRunning()) {
        lastError_ = "local-media RTMP video source is not running";
        return false;
    }
    // The size is read once per run; the codec is opened with it and run() checks incoming frames
    // against it.
    if (!source.canvasSize(&width_, &height_)) {
        lastError_ = "local-media RTMP video canvas is not configured";
        return false;
    }
    if (!openEncoderLocked()) {
        return false;
    }
    // The mutex stays held until start() returns, so the new worker blocks at its first lock in
    // run() until worker_ and the rest of the state are in place.
    running_ = true;
    try {
        worker_ = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        running_ = false;
        halted_ = true;
        keyFrameRequested_ = false;
        lastError_ = "cannot create H.264 encoder thread: " + e.code().message();
        freeCodecLocked();
        return false;
    }
    return true;
}

// Sets halted_, wakes the waiting readers, joins the worker and then frees the codec and the
// queue. The join can take about 100 ms, the longest the worker waits for a source frame before it
// looks at halted_ again, plus any encoding in progress.
void LocalMediaRtmpVideoEncoder::stop() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!running_ && !worker_.joinable()) {
        freeCodecLocked();
        queue_.clear();
        keyFrameRequested_ = false;
        return;
    }
    halted_ = true;
    keyFrameRequested_ = false;
    // Moving the thread out under the mutex lets the join happen without it, which the worker
    // needs to finish.
    std::thread worker = std::move(worker_);
    lock.unlock();
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
    if (worker.joinable()) {
        worker.join();
    }
    lock.lock();
    running_ = false;
    keyFrameRequested_ = false;
    freeCodecLocked();
    queue_.clear();
    lock.unlock();
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
}

bool LocalMediaRtmpVideoEncoder::isRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ && !halted_;
}

std::string LocalMediaRtmpVideoEncoder::lastError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastError_;
}

std::uint64_t LocalMediaRtmpVideoEncoder::lastPacketSequence() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.lastSequence();
}

// Leaves a flag that the worker picks up with its next frame; several requests before that frame
// produce one key frame. True means the request was noted, not that the key frame exists yet.
bool LocalMediaRtmpVideoEncoder::requestKeyFrame() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || halted_ || codec_ == nullptr) {
        return false;
    }
    keyFrameRequested_ = true;
    return true;
}

// Depends on the codec being open rather than on running_, so the parameters can still be read
// after the worker has ended, until start() or stop() frees the codec.
bool LocalMediaRtmpVideoEncoder::copyCodecParameters(AVCodecParameters* parameters) const {
    if (parameters == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return codec_ != nullptr && avcodec_parameters_from_context(parameters, codec_) >= 0;
}

bool LocalMediaRtmpVideoEncoder::waitForPacket(std::uint64_t afterSequence,
                                               std::shared_ptr<Packet>* out,
                                               std::int64_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers both ways a run ends: halted_ for stop() and failures, running_ for a
    // worker that finished because the source stopped.
    return queue_.waitForAfter(
        lock, packetReady_, [&] { return halted_ || !running_; }, afterSequence, out, timeoutMs);
}

std::int32_t LocalMediaRtmpVideoEncoder::width() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return width_;
}

std::int32_t LocalMediaRtmpVideoEncoder::height() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return height_;
}

// The rate limits appear twice and must be changed together: in bits in the settings and in
// kilobits in x264-params. At 5,000,000 bits per second the buffer holds one second in
// compatibility mode and two seconds otherwise.
bool LocalMediaRtmpVideoEncoder::openEncoderLocked() {
    const bool compatible = destinationCompatibilityMode_;
    H264Settings settings;
    settings.width = width_;
    settings.height = height_;
    settings.timeBase = AVRational{1, 30};
    settings.bitRate = 5'000'000;
    settings.bufferSize = compatible ? 5'000'000 : 10'000'000;
    // Three quarters of the buffer: 3,750,000 bits in compatibility mode, 7,500,000 otherwise.
    settings.initialBufferOccupancy = settings.bufferSize / 4 * 3;
    settings.gopSize = 60;
    settings.maxBFrames = 0;
    settings.profile = compatible ? AV_PROFILE_H264_MAIN : AV_PROFILE_H264_HIGH;
    settings.x264Options = {
        {"preset", "veryfast"},
        {"tune", "zerolatency"},
        {"forced-idr", "1"},
        {"profile", compatible ? "main" : "high"},
        {"x264-params", compatible ? "nal-hrd=cbr:force-cfr=1:keyint=60:min-keyint=60:scenecut=0:"
                                     "vbv-maxrate=5000:vbv-bufsize=5000"
                                   : "nal-hrd=cbr:force-cfr=1:keyint=60:min-keyint=60:scenecut=0:"
                                     "vbv-maxrate=5000:vbv-bufsize=10000"},
    };
    const H264OpenResult opened = openH264Encoder(settings);
    switch (opened.error) {
        case H264OpenError::None:
            codec_ = opened.codec;
            return true;
        case H264OpenError::NoEncoder:
            lastError_ = "no H.264 encoder is available in FFmpeg";
            return false;
        case H264OpenError::NoContext:
            lastError_ = "cannot allocate H.264 encoder context";
            return false;
        case H264OpenError::OpenFailed:
            lastError_ = "cannot open H.264 encoder: " + ffmpegErrorText(opened.code);
            return false;
    }
    return false;
}

// Must be called without mutex_ held, since it locks it. Besides ending the loop and the waits,
// the non-empty lastError_ makes run() skip the final flush.
void LocalMediaRtmpVideoEncoder::fail(int code, const char* message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lastError_ = std::string(message) + ": " + ffmpegErrorText(code);
        halted_ = true;
    }
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
}

void LocalMediaRtmpVideoEncoder::enqueuePacket(const AVPacket& packet) {
    std::shared_ptr<Packet> record;
    try {
        // The record is built before the lock is taken, so readers are not held up by the
        // allocation.
        record = recordOfPacket<Packet>(packet);
    } catch (const std::bad_alloc&) {
        fail(AVERROR(ENOMEM), "retain H.264 packet");
        return;
    }
    if (!record) {
        return;
    }
    // A packet without a duration counts as one tick, 1/30 s.
    record->duration = packet.duration > 0 ? packet.duration : 1;
    record->keyFrame = (packet.flags & AV_PKT_FLAG_KEY) != 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Packets that come out after stop() or a failure are dropped here, including those of the
        // flush at the end of run().
        if (halted_) {
            return;
        }
        queue_.append(std::move(record));
    }
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
}

void LocalMediaRtmpVideoEncoder::run() {
    pthread_setname_np(pthread_self(), "push-h264/lm");
    LocalMediaRtmpVideoSource& source = LocalMediaRtmpVideoSource::instance();
    const auto sink = [this](const AVPacket& packet) { enqueuePacket(packet); };
    std::int32_t width = 0;
    std::int32_t height = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        width = width_;
        height = height_;
    }
    CodecFailure failure;
    // When the allocation fails, input stays null: the loop is skipped, the recorded error
    // suppresses the flush, and the common ending still clears running_.
    AVFrame* input = allocateH264Input(width, height, &failure);
    if (input == nullptr) {
        fail(failure.code, failure.step);
    }
    std::uint64_t lastReceived = 0;
    while (input != nullptr) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (halted_) {
                break;
            }
        }
        std::shared_ptr<const LocalMediaRtmpVideoFrame> frame;
        // The 100 ms limit bounds how long a halt goes unnoticed. A plain timeout goes round
        // again; a source that no longer runs ends the loop.
        if (!source.waitForFrame(lastReceived, &frame, 100)) {
            if (source.isRunning()) {
                continue;
            }
            break;
        }
        if (!frame->data || frame->data->empty()) {
            continue;
        }
        if (frame->width != width || frame->height != height) {
            fail(AVERROR(EINVAL), "validate local-media H.264 input dimensions");
            break;
        }
        // The source keeps just its newest frame, so a slow encoder skips some: after sequence 5
        // the next may be 7. The pts follow the source's count, here 4 and then 6, so the gap
        // stays visible in the stream's timing.
        lastReceived = frame->sequence;
        bool keyFrame = false;
        {
            // Reading and clearing the flag under one lock means a request that arrives afterwards
            // is kept for the following frame.
            std::lock_guard<std::mutex> lock(mutex_);
            keyFrame = keyFrameRequested_;
            keyFrameRequested_ = false;
        }
        PlanarPicture picture;
        picture.bytes = frame->data->data();
        picture.size = frame->data->size();
        picture.width = frame->width;
        picture.height = frame->height;
        for (int plane = 0; plane < 3; ++plane) {
            picture.lineSize[plane] = frame->lineSize[static_cast<std::size_t>(plane)];
        }
        int code = 0;
        const InputCopy copied = copyPictureToInput(picture, frame->pts, input, &code);
        if (copied == InputCopy::Mismatch) {
            // A frame whose layout does not fit its own size is a fault, not
            // an end: the reason is kept and nothing is flushed.
            fail(AVERROR(EINVAL), "copy local-media H.264 input frame");
            break;
        }
        if (copied == InputCopy::NotWritable) {
            fail(code, "make H.264 input frame writable");
            break;
        }
        // The same input frame is reused for every picture, so the type has to be reset as well as
        // set; otherwise one request would turn all later pictures into key frames.
        input->pict_type = keyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (!sendFrameAndDrain(codec_, input, kH264Steps, sink, &failure)) {
            fail(failure.code, failure.step);
            break;
        }
    }
    bool flush = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // After stop() the error text is empty, so the encoder is still drained, but
        // enqueuePacket() discards the output because halted_ is set. When the source ended by
        // itself, the drained packets reach the queue.
        flush = codec_ != nullptr && lastError_.empty();
    }
    // A null frame is libavcodec's end-of-stream signal and makes the encoder hand out what it
    // still holds.
    if (flush && !sendFrameAndDrain(codec_, nullptr, kH264Steps, sink, &failure)) {
        fail(failure.code, failure.step);
    }
    av_frame_free(&input);
    {
        // Cleared after the flush, so waitForPacket() does not treat the run as over while last
        // packets are still being added. The thread remains joinable until start() or stop()
        // collects it.
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
}

}  // namespace livestream
