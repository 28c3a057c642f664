/*
 * Encodes submitted sound to AAC on one worker thread that sits between two buffers. submitPcm()
 * fills ring_; run() repeats takePcmFrame() and encodePcmFrame(), and the resulting packets pass
 * through enqueuePacket() into queue_, where waitForPacket() reads them. start() joins an ended
 * worker before it sets up codec and ring, and stop() joins the running one before it frees them.
 * A failure on the worker goes through shutDownWith(), which leaves the thread to be joined by the
 * next start() or stop().
 */
#include "livestream/encoders/audio/LocalMediaRtmpAudioEncoder.h"

#include <algorithm>
#include <new>
#include <system_error>

#include <pthread.h>

#include "livestream/encoders/common/CodecPump.h"
#include "livestream/encoders/common/EncodedPacketSignal.h"
#include "livestream/encoders/common/EncoderClock.h"
#include "livestream/encoders/common/FfmpegCompat.h"
#include "livestream/encoders/common/FfmpegErrorText.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

namespace livestream {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kDefaultFrameSize = 1024;

}  // namespace

LocalMediaRtmpAudioEncoder& LocalMediaRtmpAudioEncoder::instance() {
    static LocalMediaRtmpAudioEncoder encoder;
    return encoder;
}

LocalMediaRtmpAudioEncoder::~LocalMediaRtmpAudioEncoder() {
    stop();
    std::lock_guard<std::mutex> codec(codecMutex_);
    resetCodecLocked();
}

// Needs codecMutex_ held. The FFmpeg free functions accept null and leave null behind, so a second
// call, or one after a half-finished openEncoderLocked(), does no harm. Resetting nextPts_ makes a
// newly opened codec start at time 0.
void LocalMediaRtmpAudioEncoder::resetCodecLocked() {
    swr_free(&resampler_);
    av_frame_free(&inputFrame_);
    avcodec_free_context(&codec_);
    av_channel_layout_uninit(&inputLayout_);
    frameSize_ = kDefaultFrameSize;
    nextPts_ = 0;
}

bool LocalMediaRtmpAudioEncoder::start() {
    std::lock_guard<std::mutex> control(controlMutex_);
    {
        std::unique_lock<std::mutex> state(stateMutex_);
        // A worker that failed keeps running_ set until run() ends, so the stop flag is tested
        // too; otherwise start() would report success for an encoder that is shutting down.
        if (running_ && !stopRequested_.load()) {
            return true;
        }
        if (worker_.joinable()) {
            // run() takes stateMutex_ before it returns, so a join with that mutex held would
            // deadlock.
            std::thread ended = std::move(worker_);
            state.unlock();
            ended.join();
            state.lock();
        }
        queue_.restart();
        lastError_.clear();
        stopRequested_.store(false);
        // submitPcm() must find this false while the ring is sized and the codec opened.
        acceptingPcm_.store(false);
    }
    // No worker exists from here until the launch: the codec and the ring
    // are set up without the state mutex, which the worker takes inside the
    // codec mutex.
    std::string error;
    {
        std::lock_guard<std::mutex> pcm(pcmMutex_);
        try {
            ring_.allocate();
        } catch (const std::bad_alloc&) {
            error = "cannot allocate bounded RTMP PCM input ring";
        }
    }
    bool opened = false;
    // After a failed ring allocation `opened` stays false, so the text set above reaches
    // lastError_ and no codec is opened.
    if (error.empty()) {
        std::lock_guard<std::mutex> codec(codecMutex_);
        resetCodecLocked();
        opened = openEncoderLocked(&error);
    }
    std::unique_lock<std::mutex> state(stateMutex_);
    if (!opened) {
        lastError_ = error;
        return false;
    }
    // Set before the launch and with stateMutex_ held across it: the worker clears running_ under
    // the same mutex, so its false cannot be overwritten here. Sound accepted before the thread
    // runs waits in the ring.
    running_ = true;
    acceptingPcm_.store(true);
    try {
        worker_ = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        running_ = false;
        acceptingPcm_.store(false);
        stopRequested_.store(true);
        lastError_ = "cannot create AAC encoder thread: " + e.code().message();
        // codecMutex_ comes before stateMutex_ in the lock order, so the state lock has to go
        // before the codec is reset.
        state.unlock();
        std::lock_guard<std::mutex> codec(codecMutex_);
        resetCodecLocked();
        return false;
    }
    return true;
}

// Refusing new sound first leaves the ring with a finite rest, which the worker encodes before it
// ends. Codec and ring are freed after the join because the worker uses both until then. Without a
// worker the join is skipped and the rest still runs.
void LocalMediaRtmpAudioEncoder::stop() {
    std::lock_guard<std::mutex> control(controlMutex_);
    acceptingPcm_.store(false);
    stopRequested_.store(true);
    // Taking each mutex once orders the flags before a waiter's next test.
    { std::lock_guard<std::mutex> pcm(pcmMutex_); }
    pcmReady_.notify_all();
    // Moved out under the mutex but joined without it, since the worker still needs stateMutex_ to
    // queue its last packets.
    std::thread worker;
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        worker = std::move(worker_);
    }
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
    if (worker.joinable()) {
        worker.join();
    }
    {
        std::lock_guard<std::mutex> codec(codecMutex_);
        resetCodecLocked();
    }
    {
        std::lock_guard<std::mutex> pcm(pcmMutex_);
        ring_.release();
    }
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        running_ = false;
        queue_.clear();
    }
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
}

bool LocalMediaRtmpAudioEncoder::isRunning() const {
    std::lock_guard<std::mutex> state(stateMutex_);
    // Already false while a failed or stopping worker is still finishing.
    return running_ && !stopRequested_.load();
}

std::string LocalMediaRtmpAudioEncoder::lastError() const {
    std::lock_guard<std::mutex> state(stateMutex_);
    return lastError_;
}

std::uint64_t LocalMediaRtmpAudioEncoder::lastPacketSequence() const {
    std::lock_guard<std::mutex> state(stateMutex_);
    return queue_.lastSequence();
}

void LocalMediaRtmpAudioEncoder::submitPcm(const std::int16_t* samples, int frames) {
    if (samples == nullptr || frames <= 0 || !acceptingPcm_.load()) {
        return;
    }
    {
        std::lock_guard<std::mutex> pcm(pcmMutex_);
        // The flag is tested again under the mutex: stop() clears it and then locks pcmMutex_
        // once, so from that point no append can add to the sound being drained.
        if (!acceptingPcm_.load() || !ring_.allocated()) {
            return;
        }
        ring_.append(samples, static_cast<std::size_t>(frames));
    }
    // Only the worker waits on pcmReady_, so waking one thread is enough.
    pcmReady_.notify_one();
}

bool LocalMediaRtmpAudioEncoder::copyCodecParameters(AVCodecParameters* parameters) const {
    if (parameters == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> codec(codecMutex_);
    return codec_ != nullptr && avcodec_parameters_from_context(parameters, codec_) >= 0;
}

bool LocalMediaRtmpAudioEncoder::waitForPacket(std::uint64_t afterSequence,
                                               std::shared_ptr<Packet>* out,
                                               std::int64_t timeoutMs) {
    std::unique_lock<std::mutex> state(stateMutex_);
    // The predicate is true once a stop is requested or no worker runs. stop(), shutDownWith() and
    // run() notify packetReady_ after making it true, so that a waiting publisher tests it again.
    return queue_.waitForAfter(
        state, packetReady_, [&] { return stopRequested_.load() || !running_; }, afterSequence, out,
        timeoutMs);
}

std::size_t LocalMediaRtmpAudioEncoder::bufferedFrames() const {
    std::lock_guard<std::mutex> pcm(pcmMutex_);
    return ring_.bufferedFrames();
}

std::string LocalMediaRtmpAudioEncoder::codecName() const {
    std::lock_guard<std::mutex> codec(codecMutex_);
    return codec_ != nullptr && codec_->codec != nullptr ? codec_->codec->name : "";
}

bool LocalMediaRtmpAudioEncoder::openEncoderLocked(std::string* error) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libfdk_aac");
    if (codec == nullptr) {
        codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    }
    if (codec == nullptr) {
        *error = "no AAC encoder is available in FFmpeg";
        return false;
    }
    const void* configs = nullptr;
    int count = 0;
    // A successful query with a null list means the encoder states no restriction, so only a
    // failed query or a list without 48000 is a refusal.
    if (avcodec_get_supported_config(nullptr, codec, AV_CODEC_CONFIG_SAMPLE_RATE, 0, &configs,
                                     &count) < 0 ||
        (configs != nullptr &&
         std::find(static_cast<const int*>(configs), static_cast<const int*>(configs) + count,
                   kSampleRate) == static_cast<const int*>(configs) + count)) {
        *error = "the available AAC encoder does not support 48000 Hz";
        return false;
    }
    // Planar float stays when the encoder lists it or lists nothing; otherwise the first listed
    // format is taken, which for libfdk_aac is interleaved 16-bit. The converter below follows
    // this choice.
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_FLTP;
    if (avcodec_get_supported_config(nullptr, codec, AV_CODEC_CONFIG_SAMPLE_FORMAT, 0, &configs,
                                     &count) >= 0 &&
        configs != nullptr && count > 0) {
        const auto* formats = static_cast<const AVSampleFormat*>(configs);
        if (std::find(formats, formats + count, AV_SAMPLE_FMT_FLTP) == formats + count) {
            sampleFormat = formats[0];
        }
    }
    codec_ = avcodec_alloc_context3(codec);
    if (codec_ == nullptr) {
        *error = "cannot allocate AAC encoder context";
        return false;
    }
    codec_->codec_type = AVMEDIA_TYPE_AUDIO;
    codec_->codec_id = AV_CODEC_ID_AAC;
    codec_->sample_rate = kSampleRate;
    codec_->sample_fmt = sampleFormat;
    codec_->bit_rate = 128000;
    // Timestamps count sample frames: with 1024 per codec frame, successive frames get pts 0,
    // 1024, 2048.
    codec_->time_base = AVRational{1, kSampleRate};
    codec_->profile = AV_PROFILE_AAC_LOW;
    // Puts the AudioSpecificConfig into the context's extradata, from where copyCodecParameters()
    // hands it to the caller.
    codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_channel_layout_default(&codec_->ch_layout, 2);

    // From here on a failure leaves a partly built set of objects; freeing them keeps codec_ null
    // whenever opening failed.
    const auto failWith = [&](std::string text) {
        *error = std::move(text);
        resetCodecLocked();
        return false;
    };
    if (const int result = avcodec_open2(codec_, codec, nullptr); result < 0) {
        return failWith("cannot open AAC encoder: " + ffmpegErrorText(result));
    }
    // An encoder that accepts varying frame lengths reports 0 here.
    frameSize_ = codec_->frame_size > 0 ? codec_->frame_size : kDefaultFrameSize;
    inputFrame_ = av_frame_alloc();
    if (inputFrame_ == nullptr) {
        return failWith("cannot allocate AAC input frame");
    }
    // av_frame_get_buffer() sizes the planes from format, nb_samples and channel layout, so these
    // must be set before it.
    inputFrame_->format = codec_->sample_fmt;
    inputFrame_->sample_rate = kSampleRate;
    inputFrame_->nb_samples = frameSize_;
    if (const int result = av_channel_layout_copy(&inputFrame_->ch_layout, &codec_->ch_layout);
        result < 0) {
        return failWith("cannot copy AAC channel layout: " + ffmpegErrorText(result));
    }
    if (const int result = av_frame_get_buffer(inputFrame_, 0); result < 0) {
        return failWith("cannot allocate AAC sample buffer: " + ffmpegErrorText(result));
    }
    av_channel_layout_default(&inputLayout_, 2);
    // Both rates are equal, so only the sample format changes and each frame put in gives one
    // frame out. encodePcmFrame() depends on this when it demands exactly frameSize_ converted
    // frames.
    const int configured =
        swr_alloc_set_opts2(&resampler_, &codec_->ch_layout, codec_->sample_fmt, kSampleRate,
                            &inputLayout_, AV_SAMPLE_FMT_S16, kSampleRate, 0, nullptr);
    if (configured < 0 || resampler_ == nullptr) {
        return failWith("cannot configure AAC sample conversion: " +
                        ffmpegErrorText(configured < 0 ? configured : AVERROR(ENOMEM)));
    }
    if (const int result = swr_init(resampler_); result < 0) {
        return failWith("cannot initialize AAC sample conversion: " + ffmpegErrorText(result));
    }
    return true;
}

// Runs on the worker, which cannot join itself, so it stores the reason, stops the intake and
// wakes the waiters. The flags change under stateMutex_ so that a publisher between its test and
// its wait cannot miss the notification. A non-empty lastError_ also makes run() skip the flush.
void LocalMediaRtmpAudioEncoder::shutDownWith(const std::string& text) {
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        lastError_ = text;
        acceptingPcm_.store(false);
        stopRequested_.store(true);
    }
    pcmReady_.notify_all();
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
}

void LocalMediaRtmpAudioEncoder::fail(int code, const char* message) {
    shutDownWith(std::string(message != nullptr ? message : "AAC encoder error") + ": " +
                 ffmpegErrorText(code));
}

// Called back during encoding and flushing with codecMutex_ held. That covers the read of
// frameSize_, and it means locking codecMutex_ here would deadlock, while stateMutex_ may follow
// it.
void LocalMediaRtmpAudioEncoder::enqueuePacket(const AVPacket& packet) {
    std::shared_ptr<Packet> record;
    try {
        record = recordOfPacket<Packet>(packet);
    } catch (const std::bad_alloc&) {
        fail(AVERROR(ENOMEM), "retain AAC packet");
        return;
    }
    if (!record) {
        return;
    }
    // A packet without a duration counts as one codec frame, for example 1024 units of 1/48000 s,
    // about 21.3 ms.
    record->duration = packet.duration >= 1 ? packet.duration : frameSize_;
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        queue_.append(std::move(record));
    }
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
}

// Waits for a full frame or for the end of the intake. If 1324 frames remain at stop and a frame
// is 1024, one call takes 1024 with `final` false, and the next takes 300, leaves 724 frames of
// silence and sets `final`. With exactly 1024 left, the next call finds the ring empty and returns
// false.
bool LocalMediaRtmpAudioEncoder::takePcmFrame(std::vector<std::int16_t>& staging, bool* final) {
    // frameSize_ belongs to codecMutex_, which must be released before pcmMutex_ is taken, so the
    // size is copied.
    int frameSize = kDefaultFrameSize;
    {
        std::lock_guard<std::mutex> codec(codecMutex_);
        frameSize = frameSize_;
    }
    std::unique_lock<std::mutex> pcm(pcmMutex_);
    pcmReady_.wait(pcm, [&] {
        return ring_.bufferedFrames() >= static_cast<std::size_t>(frameSize) ||
               !acceptingPcm_.load();
    });
    if (ring_.bufferedFrames() == 0 && !acceptingPcm_.load()) {
        return false;
    }
    const std::size_t wanted = static_cast<std::size_t>(frameSize);
    staging.assign(wanted * 2, 0);
    const std::size_t taken = ring_.take(staging.data(), wanted);
    *final = taken < wanted && !acceptingPcm_.load();
    return true;
}

bool LocalMediaRtmpAudioEncoder::encodePcmFrame(const std::vector<std::int16_t>& staging) {
    std::lock_guard<std::mutex> codec(codecMutex_);
    // swr_convert() is told to read frameSize_ frames, so a shorter vector would be read past its
    // end.
    if (staging.size() != static_cast<std::size_t>(frameSize_) * 2) {
        shutDownWith("invalid PCM frame size submitted to AAC encoder");
        return false;
    }
    if (codec_ == nullptr || resampler_ == nullptr || inputFrame_ == nullptr) {
        return false;
    }
    // The encoder may still hold a reference to the previous frame's buffer; writing into a shared
    // buffer would change sound it has not finished with.
    if (const int result = av_frame_make_writable(inputFrame_); result < 0) {
        fail(result, "make AAC input frame writable");
        return false;
    }
    const auto* input = reinterpret_cast<const std::uint8_t*>(staging.data());
    const int converted =
        swr_convert(resampler_, inputFrame_->extended_data, frameSize_, &input, frameSize_);
    if (converted < 0) {
        fail(converted, "convert S16 stereo PCM for AAC encoder");
        return false;
    }
    if (converted != frameSize_) {
        shutDownWith("AAC sample converter returned an incomplete frame");
        return false;
    }
    inputFrame_->pts = nextPts_;
    nextPts_ += frameSize_;
    CodecFailure failure;
    if (!sendFrameAndDrain(
            codec_, inputFrame_, kAacSteps,
            [this](const AVPacket& packet) { enqueuePacket(packet); }, &failure)) {
        fail(failure.code, failure.step);
        return false;
    }
    return true;
}

void LocalMediaRtmpAudioEncoder::run() {
    pthread_setname_np(pthread_self(), "push-aac");
    std::vector<std::int16_t> staging;
    for (;;) {
        bool final = false;
        bool taken = false;
        try {
            taken = takePcmFrame(staging, &final);
        } catch (const std::bad_alloc&) {
            fail(AVERROR(ENOMEM), "allocate AAC PCM staging frame");
            break;
        }
        // The tests run left to right, so a final padded frame is still encoded before the loop
        // ends.
        if (!taken || !encodePcmFrame(staging) || final) {
            break;
        }
    }
    // Read in a scope of its own, because taking codecMutex_ with stateMutex_ held would reverse
    // the lock order.
    bool flush = false;
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        flush = lastError_.empty();
    }
    if (flush) {
        std::lock_guard<std::mutex> codec(codecMutex_);
        if (codec_ != nullptr) {
            CodecFailure failure;
            // A null frame starts draining, which yields the packets the encoder still holds. The
            // codec takes no further input after that, and start() opens a new one.
            if (!sendFrameAndDrain(
                    codec_, nullptr, kAacSteps,
                    [this](const AVPacket& packet) { enqueuePacket(packet); }, &failure)) {
                fail(failure.code, failure.step);
            }
        }
    }
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        // Cleared after the flush, so the last packets are handled before the encoder counts as
        // ended.
        running_ = false;
    }
    packetReady_.notify_all();
    EncodedPacketSignal::instance().notify();
}

}  // namespace livestream
