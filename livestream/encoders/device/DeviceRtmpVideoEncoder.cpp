/*
 * Runs one worker thread per device source that turns the source's published frames into H.264
 * packets for the publisher. start() resets the state and launches the worker, which opens the
 * codec when the first acceptable frame shows the canvas size and opens it anew when that size
 * changes. Android-WiFi encodes on a steady clock and repeats the last frame when nothing newer
 * has come; the other members encode a picture for each newer frame they take. Packets pass
 * through a queue guarded by stateMutex_, and waiters are woken through two condition variables
 * and the process-wide packet signal. A worker that ended by itself must still be joined by stop()
 * before the next start().
 */
#include "livestream/encoders/device/DeviceRtmpVideoEncoder.h"

#include <algorithm>
#include <limits>
#include <new>
#include <system_error>

#include <pthread.h>

#include <QtCore/QCoreApplication>

#include "livestream/encoders/common/CodecPump.h"
#include "livestream/encoders/common/EncodedPacketSignal.h"
#include "livestream/encoders/common/EncoderClock.h"
#include "livestream/encoders/common/FfmpegCompat.h"
#include "livestream/encoders/common/FfmpegErrorText.h"
#include "platform/thread/ThreadPriority.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace livestream {

namespace {

constexpr int kMaxCanvasSide = 1920;
constexpr std::int64_t kTimelineStep = 3000;  // 1/30 s in units of 1/90000 s
// The highest time to which one more step can be added without overflow.
constexpr std::int64_t kTimelineLimit = std::numeric_limits<std::int64_t>::max() - kTimelineStep;
constexpr const char* kTimelineOverflow = "Android-WiFi CFR timeline overflow";

void setError(QString* error, const char* text) {
    if (error != nullptr) {
        *error = QCoreApplication::translate("TeskarTextDef", text);
    }
}

std::string label(DeviceSource source) {
    return deviceMember(source).label;
}

// A canvas the encoder can take: both sides even and within 1..1920, the
// long side 1920 along the frame's orientation.
template <typename Frame>
bool validCanvas(const Frame& frame) {
    const auto sideOk = [](int side) {
        return side >= 1 && side <= kMaxCanvasSide && side % 2 == 0;
    };
    if (!sideOk(frame.width) || !sideOk(frame.height)) {
        return false;
    }
    // A square 1920 x 1920 canvas passes with either orientation; an orientation other than 1 or 2
    // is refused.
    if (frame.orientation == 1) {
        return frame.width == kMaxCanvasSide;
    }
    if (frame.orientation == 2) {
        return frame.height == kMaxCanvasSide;
    }
    return false;
}

}  // namespace

template <DeviceSource S>
DeviceRtmpVideoEncoder<S>& DeviceRtmpVideoEncoder<S>::instance() {
    static DeviceRtmpVideoEncoder encoder;
    return encoder;
}

template <DeviceSource S>
DeviceRtmpVideoEncoder<S>::DeviceRtmpVideoEncoder() {
    // The source outlives the encoder whose worker reads it.
    Source::instance();
}

template <DeviceSource S>
DeviceRtmpVideoEncoder<S>::~DeviceRtmpVideoEncoder() {
    stop();
}

template <DeviceSource S>
int DeviceRtmpVideoEncoder<S>::levelFor(int width, int height, const char** text) {
    // Sides are rounded up to whole 16-pixel macroblocks. 1920 x 1080 has 120 x 68 = 8160 and fits
    // the 8192 that level 4.1 allows per frame; 1920 x 1920 has 120 x 120 = 14,400 and needs 5.0.
    const std::int64_t macroblocks =
        std::int64_t{(width + 15) / 16} * std::int64_t{(height + 15) / 16};
    const bool level41 = macroblocks <= 8192;
    if (text != nullptr) {
        *text = level41 ? "4.1" : "5.0";
    }
    return level41 ? 41 : 50;
}

template <DeviceSource S>
bool DeviceRtmpVideoEncoder<S>::validateSettings(const TeskarStream::VideoEncodingParameters& s,
                                                 QString* error) {
    const auto same = [](const QString& value, const char* expected) {
        return value.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
    };
    // One fixed set of values is accepted, because openEncoderLocked() uses its own constants and
    // does not read the settings. The level text is compared exactly, the other names without
    // regard to case.
    const bool ok = s.landscapeWidth == 1920 && s.landscapeHeight == 1080 &&
                    s.portraitWidth == 1080 && s.portraitHeight == 1920 && s.frameRateNum == 30 &&
                    s.frameRateDen == 1 && s.bitRate == 6000000 && s.gopSize == 60 &&
                    s.maxBFrames == 2 && same(s.codec, "h264") && same(s.profile, "high") &&
                    s.level == QLatin1String("4.1") && same(s.rateControl, "cbr") &&
                    same(s.pixelFormat, "yuv420p") && same(s.colorSpace, "bt709") &&
                    same(s.colorRange, "limited") && s.switch1 && s.switch2 && s.switch3;
    if (!ok) {
        setError(error, deviceMember(S).encoderParametersText);
    }
    return ok;
}

template <DeviceSource S>
bool DeviceRtmpVideoEncoder<S>::start(const TeskarStream::VideoEncodingParameters& settings,
                                      std::uint64_t requestId, QString* error) {
    if (!validateSettings(settings, error)) {
        return false;
    }
    if (requestId == 0) {
        setError(error, deviceMember(S).encoderRequestText);
        return false;
    }
    // controlMutex_ is taken before stateMutex_, here and in stop(). It keeps start and stop apart
    // even while stop() has released stateMutex_ to join the worker.
    std::lock_guard<std::mutex> control(controlMutex_);
    std::lock_guard<std::mutex> state(stateMutex_);
    // After the worker ends by itself running_ is false but the thread is still joinable.
    // Assigning a new thread to worker_ in that state would terminate the process, so the caller
    // has to call stop() first.
    if (running_ || worker_.joinable()) {
        setError(error, deviceMember(S).encoderNotStoppedText);
        return false;
    }
    if (!Source::instance().isRunning()) {
        setError(error, deviceMember(S).encoderSourceNotRunningText);
        return false;
    }
    freeCodecLocked();
    queue_.restart();
    generation_ = 0;
    lastError_.clear();
    halted_ = false;
    encoderOpen_ = false;
    keyFrameRequested_ = false;
    width_ = 0;
    height_ = 0;
    requestId_ = requestId;
    // Set before the thread exists. The worker's first look at the state waits for stateMutex_, so
    // it sees everything reset above.
    running_ = true;
    try {
        worker_ = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        running_ = false;
        halted_ = true;
        lastError_ = "cannot create " + label(S) + " H.264 thread: " + e.code().message();
        if (error != nullptr) {
            *error = QString::fromStdString(lastError_);
        }
        return false;
    }
    return true;
}

template <DeviceSource S>
void DeviceRtmpVideoEncoder<S>::stop() {
    std::lock_guard<std::mutex> control(controlMutex_);
    std::unique_lock<std::mutex> state(stateMutex_);
    // Nothing was started, or thread creation failed. Leftovers are cleared, and repeated calls do
    // no harm.
    if (!running_ && !worker_.joinable()) {
        freeCodecLocked();
        queue_.clear();
        encoderOpen_ = false;
        keyFrameRequested_ = false;
        requestId_ = 0;
        return;
    }
    // Ends the worker's loop and makes enqueuePacket() drop what the codec still delivers, so
    // packets from the final flush are not queued after a stop.
    halted_ = true;
    keyFrameRequested_ = false;
    // The worker needs stateMutex_ to finish, so joining it with the lock held would deadlock.
    state.unlock();
    stateChanged_.notify_all();
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
    worker_.join();
    state.lock();
    running_ = false;
    encoderOpen_ = false;
    keyFrameRequested_ = false;
    width_ = 0;
    height_ = 0;
    requestId_ = 0;
    // With the worker joined, no encoding call can still be using the codec.
    freeCodecLocked();
    queue_.clear();
    state.unlock();
    stateChanged_.notify_all();
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
}

template <DeviceSource S>
bool DeviceRtmpVideoEncoder<S>::isRunning() const {
    std::lock_guard<std::mutex> state(stateMutex_);
    return running_ && !halted_;
}

template <DeviceSource S>
bool DeviceRtmpVideoEncoder<S>::isEncoderReady() const {
    std::lock_guard<std::mutex> state(stateMutex_);
    return running_ && !halted_ && encoderOpen_ && codec_ != nullptr;
}

template <DeviceSource S>
bool DeviceRtmpVideoEncoder<S>::waitUntilReady(std::int64_t timeoutMs) {
    std::unique_lock<std::mutex> state(stateMutex_);
    // A failure or an end settles the wait too, so a caller does not sit out its whole timeout.
    // Whether the encoder is really usable is decided by the return below.
    const auto settled = [&] {
        return encoderOpen_ || halted_ || !running_ || !lastError_.empty();
    };
    if (!settled()) {
        // A timeout of 0 or less just checks the current state.
        if (timeoutMs <= 0 ||
            !stateChanged_.wait_until(state, deadlineAfterMs(timeoutMs), settled)) {
            return false;
        }
    }
    return running_ && !halted_ && encoderOpen_ && codec_ != nullptr;
}

template <DeviceSource S>
std::string DeviceRtmpVideoEncoder<S>::lastError() const {
    std::lock_guard<std::mutex> state(stateMutex_);
    return lastError_;
}

template <DeviceSource S>
std::uint64_t DeviceRtmpVideoEncoder<S>::encoderGeneration() const {
    std::lock_guard<std::mutex> state(stateMutex_);
    // 0 stands for no open codec; openEncoderLocked() skips 0 when the counter wraps, so the two
    // cannot be confused.
    return encoderOpen_ && codec_ != nullptr ? generation_ : 0;
}

template <DeviceSource S>
bool DeviceRtmpVideoEncoder<S>::copyCodecParameters(AVCodecParameters* parameters) const {
    if (parameters == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> state(stateMutex_);
    if (!encoderOpen_ || codec_ == nullptr) {
        return false;
    }
    // Copied under stateMutex_ because a size change or stop() frees the codec under the same
    // lock.
    return avcodec_parameters_from_context(parameters, codec_) >= 0;
}

template <DeviceSource S>
bool DeviceRtmpVideoEncoder<S>::requestKeyFrame() {
    std::lock_guard<std::mutex> state(stateMutex_);
    if (!running_ || halted_ || !encoderOpen_ || codec_ == nullptr) {
        return false;
    }
    // Taken up by the next picture in encodePicture(). Several requests before that picture lead
    // to one key frame.
    keyFrameRequested_ = true;
    return true;
}

template <DeviceSource S>
std::uint64_t DeviceRtmpVideoEncoder<S>::lastPacketSequence() const {
    std::lock_guard<std::mutex> state(stateMutex_);
    return queue_.lastSequence();
}

template <DeviceSource S>
bool DeviceRtmpVideoEncoder<S>::waitForPacket(std::uint64_t afterSequence,
                                              std::shared_ptr<Packet>* out,
                                              std::int64_t timeoutMs) {
    std::unique_lock<std::mutex> state(stateMutex_);
    // The queue waits on this object's mutex and condition variable. The predicate ends the wait
    // once the encoder has halted or ended, since nothing is appended after that.
    return queue_.waitForAfter(
        state, packetReady_, [&] { return halted_ || !running_; }, afterSequence, out, timeoutMs);
}

template <DeviceSource S>
typename DeviceRtmpVideoEncoder<S>::Stats DeviceRtmpVideoEncoder<S>::stats() const {
    std::lock_guard<std::mutex> state(stateMutex_);
    return stats_;
}

template <DeviceSource S>
void DeviceRtmpVideoEncoder<S>::countStat(std::uint64_t Stats::*field, std::uint64_t amount) {
    std::lock_guard<std::mutex> state(stateMutex_);
    stats_.*field += amount;
}

template <DeviceSource S>
void DeviceRtmpVideoEncoder<S>::freeCodecLocked() {
    // The caller holds stateMutex_ or must otherwise be alone with the codec. FFmpeg accepts a
    // null context and sets the pointer to null, so a second call has no effect.
    avcodec_free_context(&codec_);
}

// Called with stateMutex_ held. On failure it leaves the reason in lastError_, while halting and
// waking the waiters is up to the caller.
template <DeviceSource S>
bool DeviceRtmpVideoEncoder<S>::openEncoderLocked(int width, int height) {
    const char* levelText = nullptr;
    const int level = levelFor(width, height, &levelText);
    H264Settings settings;
    settings.width = width;
    settings.height = height;
    settings.timeBase = AVRational{1, deviceMember(S).timeBaseDen};
    // The rate and buffer appear again in x264-params in units of 1000: 6,000,000 is vbv-maxrate
    // 6000 and 12,000,000 is vbv-bufsize 12000. The key-frame distance and B-frame count are
    // repeated there too, so each pair has to change together. The buffer starts three quarters
    // full.
    settings.bitRate = 6'000'000;
    settings.bufferSize = 12'000'000;
    settings.initialBufferOccupancy = 9'000'000;
    settings.gopSize = 60;
    settings.maxBFrames = 2;
    settings.profile = AV_PROFILE_H264_HIGH;
    settings.level = level;
    settings.x264Options = {
        {"preset", deviceMember(S).preset},
        {"profile", "high"},
        {"level", levelText},
        {"forced-idr", "1"},
        {"x264-params",
         "nal-hrd=cbr:force-cfr=1:keyint=60:min-keyint=60:scenecut=0:bframes=2:"
         "vbv-maxrate=6000:vbv-bufsize=12000"},
    };
    const H264OpenResult opened = openH264Encoder(settings);
    switch (opened.error) {
        case H264OpenError::None:
            break;
        case H264OpenError::NoEncoder:
            lastError_ = "no H.264 encoder is available in FFmpeg";
            return false;
        case H264OpenError::NoContext:
            lastError_ = "cannot allocate " + label(S) + " H.264 context";
            return false;
        case H264OpenError::OpenFailed:
            lastError_ =
                "cannot open " + label(S) + " H.264 encoder: " + ffmpegErrorText(opened.code);
            return false;
    }
    AVCodecContext* codec = opened.codec;
    // The opened context is compared with what was asked for. It is not yet in codec_, so a
    // mismatch frees it here through the local pointer.
    if (codec->profile != AV_PROFILE_H264_HIGH || codec->level != level ||
        codec->max_b_frames != 2) {
        avcodec_free_context(&codec);
        lastError_ =
            "opened H.264 encoder did not accept required High profile/level/B-frame settings";
        return false;
    }
    codec_ = codec;
    width_ = width;
    height_ = height;
    // Each opening gets a new number, which lets a reader of the packets notice changed codec
    // parameters. After the largest value it goes on with 1.
    generation_ = generation_ == std::numeric_limits<std::uint64_t>::max() ? 1 : generation_ + 1;
    encoderOpen_ = true;
    stateChanged_.notify_all();
    return true;
}

template <DeviceSource S>
void DeviceRtmpVideoEncoder<S>::fail(int code, const char* context) {
    failWithMessage(std::string(context) + ": " + ffmpegErrorText(code));
}

template <DeviceSource S>
void DeviceRtmpVideoEncoder<S>::failWithMessage(const std::string& text) {
    {
        // Takes stateMutex_ itself, so neither this nor fail() may be called with the lock held.
        // The text in lastError_ also keeps run() from flushing, and halted_ stops further packets
        // from being queued.
        std::lock_guard<std::mutex> state(stateMutex_);
        lastError_ = text;
        halted_ = true;
        encoderOpen_ = false;
    }
    stateChanged_.notify_all();
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
}

template <DeviceSource S>
void DeviceRtmpVideoEncoder<S>::enqueuePacket(const AVPacket& packet) {
    std::shared_ptr<Packet> record;
    try {
        // The packet is copied into its record before the lock is taken, so readers are not held
        // up by the allocation.
        record = recordOfPacket<Packet>(packet);
    } catch (const std::bad_alloc&) {
        fail(AVERROR(ENOMEM), "retain H.264 packet");
        return;
    }
    if (!record) {
        return;
    }
    if constexpr (S == DeviceSource::AndroidWifi) {
        record->duration = kTimelineStep;
    } else {
        // A codec that reports no duration gets one tick, which is one picture in the 1/30 time
        // base.
        record->duration = packet.duration > 0 ? packet.duration : 1;
    }
    record->keyFrame = (packet.flags & AV_PKT_FLAG_KEY) != 0;
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        // Packets delivered after a stop or a failure are dropped.
        if (halted_) {
            return;
        }
        // Stamped under the same lock that guards a codec change, so the push and the generation
        // belong together. The key flag is read before the record is moved into the queue.
        record->requestId = requestId_;
        record->encoderGeneration = generation_;
        ++stats_.packetsQueued;
        if (record->keyFrame) {
            ++stats_.keyPacketsQueued;
        }
        queue_.append(std::move(record));
    }
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
}

template <DeviceSource S>
bool DeviceRtmpVideoEncoder<S>::acceptable(const Frame& frame, std::uint64_t requestId) const {
    // A frame made for another push is refused by its request number. The 1/30 time base matters
    // to the frame-driven members, whose codecs use the same base and take the frame's pts
    // unconverted.
    return frame.data && !frame.data->empty() && frame.requestId == requestId &&
           frame.pixelFormat == 0 && frame.timeBase.num == 1 && frame.timeBase.den == 30;
}

template <DeviceSource S>
typename DeviceRtmpVideoEncoder<S>::Take DeviceRtmpVideoEncoder<S>::takeNextFrame(
    Source& source, std::uint64_t afterSequence, std::uint64_t requestId,
    std::shared_ptr<const Frame>* frame) const {
    // The wait is bounded so that the calling loop gets back to its check of halted_ even when no
    // frame arrives.
    if (!source.waitForFrame(afterSequence, frame, 100)) {
        return source.isRunning() ? Take::Again : Take::SourceEnded;
    }
    // An unacceptable frame is offered again until the source publishes a
    // newer one.
    return acceptable(**frame, requestId) ? Take::Frame : Take::Again;
}

template <DeviceSource S>
bool DeviceRtmpVideoEncoder<S>::prepareCodec(const Frame& frame, AVFrame*& input, bool* reopened) {
    *reopened = false;
    const bool first = input == nullptr;
    // The usual case: same size, codec and input picture are kept. The sizes are read without the
    // lock because, while the worker lives, the worker itself is what changes them.
    if (!first && frame.width == width_ && frame.height == height_) {
        return true;
    }
    if (!validCanvas(frame)) {
        failWithMessage(label(S) + (first ? " source produced an invalid output frame"
                                          : " source changed to invalid dimensions"));
        return false;
    }
    av_frame_free(&input);
    {
        std::unique_lock<std::mutex> state(stateMutex_);
        if (halted_) {
            return false;
        }
        // Packets of the old codec that are still queued are discarded, and so are pictures it was
        // holding back, because it is freed without a flush.
        if (!first) {
            encoderOpen_ = false;
            queue_.clear();
            freeCodecLocked();
        }
        if (!openEncoderLocked(frame.width, frame.height)) {
            // The steps of failWithMessage() are done by hand here, since that method would lock
            // stateMutex_ a second time. The reason is already in lastError_.
            halted_ = true;
            encoderOpen_ = false;
            state.unlock();
            stateChanged_.notify_all();
            packetReady_.notify_all();
            EncodedPacketSignal::instance().notify();
            return false;
        }
    }
    CodecFailure failure;
    input = allocateH264Input(frame.width, frame.height, &failure);
    if (input == nullptr) {
        fail(failure.code, failure.step);
        return false;
    }
    *reopened = !first;
    return true;
}

template <DeviceSource S>
bool DeviceRtmpVideoEncoder<S>::encodePicture(const Frame& frame, std::int64_t pts,
                                              bool forceKeyFrame, AVFrame* input) {
    bool keyFrame = forceKeyFrame;
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        // The request is cleared even when the caller forces a key frame anyway, so one picture
        // answers both.
        keyFrame = keyFrame || keyFrameRequested_;
        keyFrameRequested_ = false;
    }
    // Borrows the frame's bytes; the caller's shared pointer keeps them alive until they are
    // copied into the input picture.
    PlanarPicture picture;
    picture.bytes = frame.data->data();
    picture.size = frame.data->size();
    picture.width = frame.width;
    picture.height = frame.height;
    for (int plane = 0; plane < 3; ++plane) {
        picture.lineSize[plane] = frame.lineSize[static_cast<std::size_t>(plane)];
    }
    int code = 0;
    switch (copyPictureToInput(picture, pts, input, &code)) {
        case InputCopy::Copied:
            break;
        case InputCopy::Mismatch:
            // A published frame whose layout does not fit its own size is a
            // fault, not an end: the reason is kept and nothing is flushed.
            failWithMessage(label(S) + " source frame does not fit the H.264 input picture");
            return false;
        case InputCopy::NotWritable:
            fail(code, "make H.264 input frame writable");
            return false;
    }
    // The input picture is reused, so the type is written every time. Otherwise one forced key
    // frame would make all later pictures key frames.
    input->pict_type = keyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    CodecFailure failure;
    // Runs without stateMutex_, because enqueuePacket() locks it for each packet delivered. One
    // picture may yield no packet or several, as B-frames make the codec hold pictures back.
    if (!sendFrameAndDrain(
            codec_, input, kH264Steps, [this](const AVPacket& packet) { enqueuePacket(packet); },
            &failure)) {
        fail(failure.code, failure.step);
        return false;
    }
    std::lock_guard<std::mutex> state(stateMutex_);
    ++stats_.picturesEncoded;
    if (keyFrame) {
        ++stats_.keyPicturesForced;
    }
    return true;
}

template <DeviceSource S>
void DeviceRtmpVideoEncoder<S>::run() {
    const std::string name = std::string("push-h264/") + deviceMember(S).tag;
    // Linux limits a thread name to 15 characters; "push-h264/aw" has 12.
    pthread_setname_np(pthread_self(), name.c_str());
    AVFrame* input = nullptr;
    if constexpr (S == DeviceSource::AndroidWifi) {
        runTimeline(input);
    } else {
        runFrameDriven(input);
    }

    bool flush = false;
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        // Without an error, the pictures still held back for B-frames are drained by sending a
        // null frame. When the source ended, their packets still reach the queue, because halted_
        // is not set and running_ is cleared further down.
        flush = codec_ != nullptr && lastError_.empty();
    }
    if (flush) {
        CodecFailure failure;
        if (!sendFrameAndDrain(
                codec_, nullptr, kH264Steps,
                [this](const AVPacket& packet) { enqueuePacket(packet); }, &failure)) {
            fail(failure.code, failure.step);
        }
    }
    av_frame_free(&input);
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        // The codec itself stays allocated until stop(), but with encoderOpen_ false its
        // parameters can no longer be copied.
        running_ = false;
        encoderOpen_ = false;
    }
    stateChanged_.notify_all();
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
}

// Here the source sets the pace: each picture carries the frame's own pts, and nothing is repeated
// while no newer frame comes.
template <DeviceSource S>
void DeviceRtmpVideoEncoder<S>::runFrameDriven(AVFrame*& input) {
    Source& source = Source::instance();
    std::uint64_t lastSent = 0;
    for (;;) {
        std::uint64_t requestId = 0;
        {
            std::lock_guard<std::mutex> state(stateMutex_);
            if (halted_) {
                return;
            }
            requestId = requestId_;
        }
        std::shared_ptr<const Frame> frame;
        const Take taken = takeNextFrame(source, lastSent, requestId, &frame);
        if (taken == Take::SourceEnded) {
            return;
        }
        if (taken == Take::Again) {
            continue;
        }
        bool reopened = false;
        if (!prepareCodec(*frame, input, &reopened)) {
            return;
        }
        if (!encodePicture(*frame, frame->pts, reopened, input)) {
            return;
        }
        // Advanced after the picture went in, so the next wait asks for a frame newer than this
        // one.
        lastSent = frame->sequence;
    }
}

// Encodes one picture per tick with times counted here, not taken from the frames. The first
// acceptable frame starts the clock and is encoded at pts 0; later ticks take the newest frame or
// repeat the current one.
template <DeviceSource S>
void DeviceRtmpVideoEncoder<S>::runTimeline(AVFrame*& input) {
    // Below the threads that receive and decode the cast.
    platform::thread::ScopedThreadPriority priority(platform::thread::ThreadPriority::BelowNormal,
                                                    "push-h264/aw");
    Source& source = Source::instance();
    std::shared_ptr<const Frame> current;
    std::uint64_t lastTaken = 0;
    bool clockStarted = false;
    std::int64_t tickDeadline = 0;
    std::int64_t nextPts = 0;
    bool discontinuity = false;

    for (;;) {
        std::uint64_t requestId = 0;
        {
            std::lock_guard<std::mutex> state(stateMutex_);
            if (halted_) {
                return;
            }
            requestId = requestId_;
        }
        if (!clockStarted) {
            std::shared_ptr<const Frame> frame;
            const Take taken = takeNextFrame(source, lastTaken, requestId, &frame);
            if (taken == Take::SourceEnded) {
                return;
            }
            if (taken == Take::Again) {
                continue;
            }
            current = std::move(frame);
            lastTaken = current->sequence;
            tickDeadline = clockNowNs();
            clockStarted = true;
        } else {
            {
                std::unique_lock<std::mutex> state(stateMutex_);
                // Sleeps until the tick is due. stop() cuts the sleep short through halted_, and
                // the predicate sends any other wake-up back to waiting.
                stateChanged_.wait_until(state, steadyTimeAt(tickDeadline),
                                         [&] { return halted_; });
                if (halted_) {
                    return;
                }
                requestId = requestId_;
            }
            std::shared_ptr<const Frame> latest = source.latestFrame();
            if (latest && acceptable(*latest, requestId) && latest->sequence > lastTaken) {
                // A gap in the numbers means frames were never encoded: going from 7 to 10 skips 8
                // and 9. The next picture then becomes a key frame.
                if (lastTaken != 0 && latest->sequence > lastTaken + 1) {
                    discontinuity = true;
                    countStat(&Stats::sequenceJumps);
                }
                current = std::move(latest);
                lastTaken = current->sequence;
            } else if (!source.isRunning()) {
                return;
            }
        }

        // More than one whole tick late: the missed ticks leave the timeline.
        const std::int64_t now = clockNowNs();
        // Being late by up to one period is made up by a shorter next wait. At 3.5 periods late, 3
        // ticks are dropped: the pts moves on by 9000, the deadline by 3 periods, and half a
        // period of delay remains.
        if (tickDeadline + kFramePeriodNs < now) {
            const std::int64_t missed =
                std::max<std::int64_t>(1, (now - tickDeadline) / kFramePeriodNs);
            // Compares by division before anything is multiplied, so the check itself cannot
            // overflow.
            if (nextPts > kTimelineLimit ||
                missed > (std::numeric_limits<std::int64_t>::max() - nextPts) / kTimelineStep) {
                failWithMessage(kTimelineOverflow);
                return;
            }
            nextPts += kTimelineStep * missed;
            tickDeadline += kFramePeriodNs * missed;
            discontinuity = true;
            countStat(&Stats::ticksDropped, static_cast<std::uint64_t>(missed));
        }

        bool reopened = false;
        if (!prepareCodec(*current, input, &reopened)) {
            return;
        }
        const bool forceKeyFrame = reopened || discontinuity;
        discontinuity = false;
        if (!encodePicture(*current, nextPts, forceKeyFrame, input)) {
            return;
        }
        // Checked after encoding, so the last time that fits is still used before the encoder
        // fails.
        if (nextPts > kTimelineLimit) {
            failWithMessage(kTimelineOverflow);
            return;
        }
        nextPts += kTimelineStep;
        // Counted from the previous deadline and not from the present time, so small delays do not
        // add up and the pace stays at 30 pictures a second.
        tickDeadline += kFramePeriodNs;
    }
}

// The member functions are defined in this .cpp, so each device source has to be instantiated here
// for other code to link against it.
template class DeviceRtmpVideoEncoder<DeviceSource::AndroidCable>;
template class DeviceRtmpVideoEncoder<DeviceSource::AndroidWifi>;
template class DeviceRtmpVideoEncoder<DeviceSource::AppleCable>;
template class DeviceRtmpVideoEncoder<DeviceSource::AppleWifi>;

}  // namespace livestream
