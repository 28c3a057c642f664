/*
 * Converts decoded audio to one fixed output format, buffers it in a ring and keeps the ring near
 * a target fill by slightly stretching or shrinking the signal. feed() is the producer and fill()
 * the consumer; they share the ring, mutex_ and a few atomics. fill() starts playback once the
 * target is buffered and reports missing frames through underrunFrames_, which feed() uses in its
 * drift estimate. init() must succeed before either does any work, and close() returns the object
 * to its empty state.
 */
#include "media/audio/AudioRegulator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QtCore/QDebug>

#include "media/audio/SpeakerVolume.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace media {

namespace {

constexpr int kScratchMarginBytes = 4096;
constexpr std::uint32_t kInitialScratchFrames = 4096;

bool sameLayout(const AVChannelLayout& a, const AVChannelLayout& b) {
    // The comparison gives a negative value on error, which counts as different here and leads to
    // a rebuild.
    return av_channel_layout_compare(&a, &b) == 0;
}

}  // namespace

AudioRegulator::AudioRegulator(const SpeakerLevels& levels) : levels_(levels) {
}

AudioRegulator::~AudioRegulator() {
    close();
}

// outLayout_ is left alone because buildResampler() calls this first and then still needs the
// output side.
void AudioRegulator::freeResampler() {
    swr_free(&resampler_);
    av_channel_layout_uninit(&inLayout_);
    inFormat_ = -1;
    inRate_ = 0;
}

// Takes the output side from outLayout_, sampleRate_ and outputFormat_, so init() sets those
// first. inLayout must not refer to inLayout_, which is cleared before the argument is read.
bool AudioRegulator::buildResampler(const AVChannelLayout& inLayout, int inFormat, int inRate) {
    freeResampler();
    resampler_ = swr_alloc();
    if (resampler_ == nullptr) {
        qCritical() << "音频重采样上下文创建失败";
        return false;
    }
    av_opt_set_chlayout(resampler_, "in_chlayout", &inLayout, 0);
    av_opt_set_chlayout(resampler_, "out_chlayout", &outLayout_, 0);
    av_opt_set_int(resampler_, "in_sample_rate", inRate, 0);
    av_opt_set_int(resampler_, "out_sample_rate", sampleRate_, 0);
    av_opt_set_sample_fmt(resampler_, "in_sample_fmt", static_cast<AVSampleFormat>(inFormat), 0);
    av_opt_set_sample_fmt(resampler_, "out_sample_fmt", static_cast<AVSampleFormat>(outputFormat_),
                          0);
    const int ret = swr_init(resampler_);
    if (ret < 0) {
        qCritical() << "重采样上下文初始化失败, ret =" << ret;
        swr_free(&resampler_);
        return false;
    }
    av_channel_layout_copy(&inLayout_, &inLayout);
    inFormat_ = inFormat;
    inRate_ = inRate;
    // A new resampler has no compensation in force, so the state kept about the old one is reset.
    compensating_ = false;
    compensationSamples_.store(0);
    return true;
}

bool AudioRegulator::init(std::uint64_t frameBytes, const AVCodecContext* codec, int targetFrames,
                          int outputFormat) {
    close();
    if (codec == nullptr || frameBytes == 0 || codec->sample_rate <= 0) {
        qCritical() << "音频regulator初始化参数非法";
        return false;
    }
    sampleRate_ = codec->sample_rate;
    frameBytes_ = frameBytes;
    targetFrames_ = static_cast<std::uint32_t>(std::max(targetFrames, 0));
    outputFormat_ = outputFormat;
    if (codec->ch_layout.nb_channels <= 0) {
        qCritical() << "音频通道布局非法";
        close();
        return false;
    }
    av_channel_layout_copy(&outLayout_, &codec->ch_layout);
    if (!buildResampler(codec->ch_layout, codec->sample_fmt, codec->sample_rate)) {
        close();
        return false;
    }
    // Room for the target plus one second: at 48000 Hz with a target of 960 that is 48960 frames.
    if (!ring_.init(frameBytes_, targetFrames_ + static_cast<std::uint32_t>(sampleRate_))) {
        qCritical() << "音频环形缓冲区初始化失败";
        close();
        return false;
    }
    if (!growScratch(kInitialScratchFrames)) {
        qCritical() << "重采样缓冲区分配失败";
        close();
        return false;
    }
    averageWindow_ = 128;
    averageWindowValue_ = 0.0f;
    averageValue_.store(0.0f);
    averageCount_ = 0;
    framesSinceAdjust_ = 0;
    compensating_ = false;
    compensationSamples_.store(0);
    playbackStarted_.store(false);
    fedOnce_.store(false);
    underrunFrames_.store(0);
    // Stored last, with release order, so a thread that sees true through its acquire load also
    // sees the fields set above.
    initialised_.store(true, std::memory_order_release);
    return true;
}

// Makes room for at least this many output frames and does not shrink. With 4-byte frames, 4096
// frames need 16384 bytes and 20480 are allocated, so a later request for up to 5120 frames does
// not allocate again.
bool AudioRegulator::growScratch(std::uint32_t frames) {
    if (frameBytes_ == 0) {
        return false;
    }
    const std::uint64_t need = std::uint64_t{frames} * frameBytes_;
    if (scratch_.size() >= need) {
        return true;
    }
    try {
        scratch_.resize(need + kScratchMarginBytes);
    } catch (const std::bad_alloc&) {
        qCritical() << "regulator分配失败, size =" << (need + kScratchMarginBytes);
        return false;
    }
    return true;
}

// Expects no more frames than the ring can hold; feed() trims larger packets. The first write
// takes no lock, which keeps the usual case cheap.
std::uint32_t AudioRegulator::storeFrames(const std::uint8_t* samples, std::uint32_t frames,
                                          std::uint32_t& dropped) {
    std::uint32_t written = ring_.write(samples, frames);
    if (written == frames) {
        return written;
    }
    // Discarding reads from the consumer's end of the ring, so fill() must be kept out. The write
    // is retried first because fill() may have made room meanwhile. With 300 free and 500 to
    // store, 300 go in, the 200 oldest are discarded and the last 200 follow.
    std::lock_guard lock(mutex_);
    written += ring_.write(samples + written * frameBytes_, frames - written);
    if (written < frames) {
        // Overflow never blocks the producer: the oldest frames make room.
        const std::uint32_t discarded = ring_.read(nullptr, frames - written);
        dropped += discarded;
        written += ring_.write(samples + written * frameBytes_, frames - written);
    }
    return written;
}

// False means the frame could not be converted. True does not promise stored audio: an empty
// frame, or one the resampler still holds back, also returns true.
bool AudioRegulator::feed(const AVFrame* frame) {
    if (!initialised_.load(std::memory_order_acquire) || frame == nullptr ||
        resampler_ == nullptr || scratch_.empty()) {
        return false;
    }
    if (frame->nb_samples <= 0) {
        return true;
    }
    // A frame whose layout, format or rate differs from what the resampler
    // was built for gets a resampler of its own; converting it with the old
    // one would read planes the frame does not have.
    const AVChannelLayout& frameLayout =
        frame->ch_layout.nb_channels > 0 ? frame->ch_layout : inLayout_;
    const int frameRate = frame->sample_rate > 0 ? frame->sample_rate : inRate_;
    if (frame->format < 0 || frameLayout.nb_channels <= 0 || frameLayout.nb_channels > 64) {
        return false;
    }
    if (frame->format != inFormat_ || frameRate != inRate_ || !sameLayout(frameLayout, inLayout_)) {
        if (mismatchLogs_ < 8) {
            ++mismatchLogs_;
            qWarning().nospace() << "[media/audio] stream changed to " << frameRate << " Hz, "
                                 << frameLayout.nb_channels << " channels, format " << frame->format
                                 << "; resampler rebuilt";
        }
        // frameLayout may refer to inLayout_, which the rebuild clears, hence the separate copy.
        AVChannelLayout layoutCopy{};
        av_channel_layout_copy(&layoutCopy, &frameLayout);
        const bool built = buildResampler(layoutCopy, frame->format, frameRate);
        av_channel_layout_uninit(&layoutCopy);
        if (!built) {
            return false;
        }
    }

    const std::int64_t delay = swr_get_delay(resampler_, sampleRate_);
    // Upper bound for the output: held-back frames, a reserve of 256 and the input rescaled
    // upwards. 1024 frames from 44100 to 48000 Hz become 1115, so a delay of 16 gives 1387.
    const std::int64_t capacity =
        delay + 256 + av_rescale_rnd(frame->nb_samples, sampleRate_, frameRate, AV_ROUND_UP);
    if (capacity <= 0 || capacity > (1 << 24)) {
        qCritical() << "重采样输出样本数非法:" << capacity;
        return false;
    }
    outputCapacity_ = static_cast<int>(capacity);
    if (!growScratch(static_cast<std::uint32_t>(outputCapacity_))) {
        return false;
    }
    // Taken after growScratch(), which may move the buffer. A single output pointer means the
    // output format must be a packed one.
    std::uint8_t* out = scratch_.data();
    // extended_data also covers planar audio with more channels than the fixed data array has
    // entries.
    const std::uint8_t** in = frame->extended_data != nullptr
                                  ? const_cast<const std::uint8_t**>(frame->extended_data)
                                  : const_cast<const std::uint8_t**>(frame->data);
    const int converted = swr_convert(resampler_, &out, outputCapacity_, in, frame->nb_samples);
    if (converted < 0) {
        qCritical() << "重采样失败, ret =" << converted;
        return false;
    }
    std::uint32_t n = static_cast<std::uint32_t>(std::min(converted, outputCapacity_));
    if (n == 0) {
        return true;
    }
    const std::uint8_t* samples = scratch_.data();
    const std::uint32_t capacityFrames = ring_.capacity();
    std::uint32_t dropped = 0;
    // A packet larger than the ring keeps its newest part.
    if (n > capacityFrames) {
        dropped += n - capacityFrames;
        samples += std::uint64_t{n - capacityFrames} * frameBytes_;
        n = capacityFrames;
    }
    const std::uint32_t written = storeFrames(samples, n, dropped);

    const bool started = playbackStarted_.load(std::memory_order_acquire);
    const auto rate = static_cast<std::uint32_t>(sampleRate_);
    std::uint32_t limit = 0;
    std::int32_t underrun = 0;
    if (started) {
        // Once playing, 60 ms above 1.1 times the target are tolerated; before that, 10 ms above
        // the target. At 48000 Hz with a target of 960 this gives 3936 and 1440 frames.
        limit = rate * 60 / 1000 + targetFrames_ * 11 / 10;
        // Reading and clearing in one step means shortages that fill() adds at the same moment are
        // neither lost nor counted twice.
        underrun = underrunFrames_.exchange(0);
    } else {
        limit = rate * 10 / 1000 + targetFrames_;
    }
    if (ring_.fill() > limit) {
        std::lock_guard lock(mutex_);
        // Read again under the lock, since fill() may have drained the ring after the first check.
        const std::uint32_t fill = ring_.fill();
        if (fill > limit) {
            dropped += ring_.read(nullptr, fill - limit);
        }
    }
    if (dropped > 0) {
        droppedTotal_.fetch_add(dropped);
    }
    fedOnce_.store(true, std::memory_order_release);
    if (!started) {
        return true;
    }

    // Drift estimate: a cumulative moving average of the fill over a window,
    // nudged by what this feed gained or lost. Underruns pull it down: the
    // consumer played silence because the ring was too low.
    //
    // The fill taken is the middle of this feed's interval, between what the
    // consumer had left and what this write added. Right after a write the
    // ring holds at least one whole packet: with a target below one packet
    // (20 ms against 1024-frame AAC frames at 44.1 kHz) that peak never reads
    // as below the target, so the signal was never stretched, and with equal
    // clocks it was shrunk until the ring ran dry between packets.
    const std::uint32_t peak = ring_.fill();
    // The min keeps the unsigned subtraction from wrapping. A peak of 1500 after writing 1024
    // frames gives 988.
    const std::uint32_t fill = peak - std::min(peak, written / 2);
    const std::int64_t nudge = static_cast<std::int64_t>(written) - frame->nb_samples -
                               static_cast<std::int64_t>(dropped) - underrun;
    averageWindowValue_ += static_cast<float>(nudge);
    if (averageWindowValue_ < 0.0f) {
        averageWindowValue_ = 0.0f;
    }
    if (averageCount_ < averageWindow_) {
        ++averageCount_;
    }
    // The first sample replaces the average outright, as the old value has weight 0. Later, with a
    // count of 4, an average of 900 and a fill of 1000, the result is 925. From averageWindow_
    // samples on, the weight stays fixed.
    averageWindowValue_ =
        (static_cast<float>(averageCount_ - 1) * averageWindowValue_ + static_cast<float>(fill)) /
        static_cast<float>(averageCount_);
    averageValue_.store(averageWindowValue_);

    framesSinceAdjust_ += written;
    // The correction is reconsidered after about one second of stored audio.
    if (framesSinceAdjust_ < rate) {
        return true;
    }
    framesSinceAdjust_ = 0;
    // Positive when the ring is too low, which asks for extra output frames; negative asks for
    // fewer.
    int d = static_cast<int>(targetFrames_) - static_cast<int>(averageWindowValue_);
    // Starting a correction takes a larger error than keeping one: 192 frames against 48 at 48000
    // Hz. The gap stops it from switching on and off around a single threshold.
    const int deadBand = compensating_ ? sampleRate_ / 1000 : sampleRate_ * 4 / 1000;
    if (std::abs(d) < deadBand) {
        d = 0;
    }
    // The average lags behind. If the ring is already below target, shrinking would drain it
    // further.
    if (d < 0 && fill < targetFrames_) {
        d = 0;
    }
    // At most 2 percent: at 48000 Hz, 3840 frames spread over the 192000 of the call below.
    const int maxStep = sampleRate_ * 4 / 50;
    d = std::clamp(d, -maxStep, maxStep);
    if (d == 0 && !compensating_) {
        // Nothing in force and nothing to ask: the resampler is left as it
        // is (a first compensation request switches it from plain format
        // conversion to filtering for the rest of the stream).
        return true;
    }
    // A d of 0 gets here while a correction is in force and switches it off.
    const int ret = swr_set_compensation(resampler_, d, sampleRate_ * 4);
    if (ret < 0) {
        qCritical() << "重采样补偿失败, ret =" << ret;
        return true;
    }
    compensating_ = d != 0;
    compensationSamples_.store(d);
    return true;
}

// An invalid call or an uninitialised object leaves the destination untouched; otherwise the whole
// request is filled, with zeros where audio is missing.
void AudioRegulator::fill(std::uint8_t* destination, std::uint32_t frames) {
    if (destination == nullptr || frames == 0 || !initialised_.load(std::memory_order_acquire) ||
        frameBytes_ == 0) {
        return;
    }
    std::uint32_t got = 0;
    {
        std::lock_guard lock(mutex_);
        if (!playbackStarted_.load(std::memory_order_relaxed) && ring_.fill() < targetFrames_) {
            // Priming: hold playback back until the target is buffered once.
            std::memset(destination, 0, std::uint64_t{frames} * frameBytes_);
            return;
        }
        got = ring_.read(destination, frames);
    }
    if (got < frames) {
        std::memset(destination + std::uint64_t{got} * frameBytes_, 0,
                    std::uint64_t{frames - got} * frameBytes_);
        // Shortages before the first stored audio are not counted, so they do not pull the drift
        // estimate down.
        if (fedOnce_.load(std::memory_order_acquire)) {
            underrunFrames_.fetch_add(static_cast<std::int32_t>(frames - got));
            silenceTotal_.fetch_add(frames - got);
        }
    }
    // Muting comes after the read, so the ring keeps draining and sound resumes at the current
    // position.
    if (levels_.muted.load(std::memory_order_relaxed)) {
        std::memset(destination, 0, std::uint64_t{frames} * frameBytes_);
    } else if (outputFormat_ == AV_SAMPLE_FMT_S16) {
        // Scaling covers just the frames read; the rest is already zero.
        applySpeakerVolume(reinterpret_cast<std::int16_t*>(destination),
                           static_cast<std::size_t>(std::uint64_t{got} * frameBytes_),
                           levels_.volumePercent.load(std::memory_order_relaxed));
    }
    // From here on feed() uses the wider limit and runs its drift estimate.
    playbackStarted_.store(true, std::memory_order_release);
}

// Clearing the flag first turns away later calls. The ring is released under the lock that fill()
// reads it with, but the resampler and scratch buffer have none, so close() must not overlap a
// running feed().
void AudioRegulator::close() {
    initialised_.store(false, std::memory_order_release);
    {
        std::lock_guard lock(mutex_);
        ring_.release();
    }
    freeResampler();
    av_channel_layout_uninit(&outLayout_);
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<std::uint8_t>().swap(scratch_);
    // droppedTotal_, silenceTotal_ and mismatchLogs_ are not reset here, so they keep counting
    // across a new init().
    targetFrames_ = 0;
    outputCapacity_ = 0;
    sampleRate_ = 0;
    frameBytes_ = 0;
    framesSinceAdjust_ = 0;
    underrunFrames_.store(0);
    compensating_ = false;
    compensationSamples_.store(0);
    fedOnce_.store(false);
    playbackStarted_.store(false);
}

}  // namespace media
