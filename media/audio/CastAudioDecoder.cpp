/*
 * Turns a cast's audio packets into PCM and sends each decoded frame down two independent paths.
 * The speaker path feeds the regulator, which the SDL callback drains on its own thread; the hub
 * path converts to 48 kHz 16-bit stereo, applies the volume and cuts the result into fixed blocks
 * with start times. open() must succeed before packets are handed in, either in one call or staged
 * first and decoded later, and close() returns the object to a state that can be opened again. A
 * missing speaker does not stop decoding: while packets arrive, the device is retried at
 * intervals.
 */
#include "media/audio/CastAudioDecoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

#include <QtCore/QDebug>
#include <SDL2/SDL.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace media {

namespace {

// Marks a missing time inside this code; times from FFmpeg are translated to it where
// AV_NOPTS_VALUE is found.
constexpr std::int64_t kNoTime = std::numeric_limits<std::int64_t>::min();
constexpr int kHubRate = 48000;
constexpr int kHubChannels = 2;
// A partial hub block is continued only by samples within this distance of
// where it ends.
constexpr std::int64_t kHubContinuityUs = 100000;

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

CastAudioDecoder::CastAudioDecoder(SpeakerLevels& levels, SourcePcmHub& hub)
    : levels_(levels), hub_(hub), regulator_(levels) {
    // Sized once here; pushToPcmHub() copies into it without growing it and turns away block sizes
    // above kSourcePcmMaxFrames.
    blockSamples_.resize(kSourcePcmBlockSamples);
}

CastAudioDecoder::~CastAudioDecoder() {
    close();
}

bool CastAudioDecoder::open(std::int64_t targetLatencyUs, std::int64_t deviceBufferUs, int type) {
    // Closing first lets open() be called on a decoder that is already running, without leaking
    // its device or codec context.
    close();
    type_ = type;
    outputSampleFormat_ = AV_SAMPLE_FMT_S16;
    AVChannelLayout stereo{};
    av_channel_layout_default(&stereo, 2);
    if (type == kTypeAppleCable) {
        codec_ = avcodec_find_decoder(AV_CODEC_ID_PCM_S16LE);
        codecContext_ = codec_ != nullptr ? avcodec_alloc_context3(codec_) : nullptr;
        if (codecContext_ != nullptr) {
            // Raw PCM carries no header, so rate, format and channels have to be set by hand
            // before the codec is opened.
            codecContext_->sample_rate = 48000;
            codecContext_->sample_fmt = AV_SAMPLE_FMT_S16;
            av_channel_layout_copy(&codecContext_->ch_layout, &stereo);
            codecContext_->frame_size = 1024;
        }
    } else {
        codec_ = avcodec_find_decoder(AV_CODEC_ID_AAC);
        codecContext_ = codec_ != nullptr ? avcodec_alloc_context3(codec_) : nullptr;
        if (codecContext_ != nullptr) {
            codecContext_->sample_rate = 44100;
            av_channel_layout_copy(&codecContext_->ch_layout, &stereo);
            codecContext_->frame_size = type == kTypeLocalMedia ? 480 : 1024;
        }
    }
    av_channel_layout_uninit(&stereo);
    if (codec_ == nullptr || codecContext_ == nullptr) {
        qCritical() << "音频解码器创建失败, type =" << type;
        // close() copes with a half-built decoder, so the failure paths here and below need no
        // cleanup of their own.
        close();
        return false;
    }
    // Packet times are in microseconds, and this tells the codec so.
    codecContext_->pkt_timebase = AVRational{1, 1000000};
    targetLatencyUs_ = targetLatencyUs;
    deviceBufferUs_ = deviceBufferUs;
    if (!openOutput()) {
        close();
        return false;
    }
    return true;
}

bool CastAudioDecoder::openOutput() {
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (packet_ == nullptr || frame_ == nullptr) {
        qCritical() << "音频packet/frame分配失败";
        return false;
    }
    // Has to be set before avcodec_open2(), which is when the codec reads its flags.
    codecContext_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(codecContext_, codec_, nullptr) < 0) {
        qCritical() << "音频上下文打开失败";
        return false;
    }
    // Read back from the context after opening, since the codec may have changed the layout it was
    // given.
    const int channels = codecContext_->ch_layout.nb_channels;
    if (channels < 1 || channels > 8) {
        qCritical() << "音频通道数非法:" << channels;
        return false;
    }
    const int bytesPerSample =
        av_get_bytes_per_sample(static_cast<AVSampleFormat>(outputSampleFormat_));
    if (bytesPerSample <= 0) {
        qCritical() << "音频采样格式非法:" << outputSampleFormat_;
        return false;
    }
    const int rate = codecContext_->sample_rate;
    // The byte count of one second, 192000 for 48000 Hz 16-bit stereo, serves as a check that
    // rate, channels and format fit together; nothing else uses it.
    const int secondBytes = av_samples_get_buffer_size(
        nullptr, channels, rate, static_cast<AVSampleFormat>(outputSampleFormat_), 1);
    if (secondBytes <= 0) {
        qCritical() << "计算音频码率失败";
        return false;
    }
    std::int64_t targetUs = targetLatencyUs_;
    if (type_ == kTypeAndroidWifi || type_ == kTypeAndroidCable) {
        // The two Android types get at least this much buffering; a longer requested latency is
        // kept.
        targetUs = std::max(targetUs, kMinAndroidTargetUs);
    }
    // Microseconds to frames, rounded down: 100000 us at 48000 Hz is 4800 frames.
    const std::int64_t targetFrames = targetUs * rate / 1000000;
    // Must succeed before the device is opened, because the callback takes its frame size and
    // samples from the regulator.
    if (!regulator_.init(static_cast<std::uint64_t>(channels) * bytesPerSample, codecContext_,
                         static_cast<int>(targetFrames), outputSampleFormat_)) {
        qCritical() << "音频regulator初始化失败";
        return false;
    }
    std::int64_t deviceFrames = deviceBufferUs_ * rate / 1000000;
    if (deviceFrames == 0) {
        deviceFrames = 512;
    }
    // SDL holds the buffer length in 16 bits, so a larger value would be cut when openDevice()
    // narrows it. As an example, 20000 us at 44100 Hz is 882 frames and passes unchanged.
    deviceFrames = std::clamp<std::int64_t>(deviceFrames, 1, 65535);

    deviceFrames_ = static_cast<int>(deviceFrames);
    deviceChannels_ = channels;
    if (!openDevice()) {
        // No speaker (none plugged in, or the sound server has none): the
        // phone's sound still goes to the PCM hub, and the speaker is tried
        // again while packets arrive.
        qWarning().noquote() << "无法打开音频设备:" << SDL_GetError()
                             << "- the cast's sound goes on without a speaker";
        nextDeviceAttempt_ = std::chrono::steady_clock::now() + kDeviceRetryInterval;
    }
    // The session starts whether or not a device opened, so the hub gets sound without a speaker.
    if (feedsHub_) {
        hubSession_ = hub_.beginSession();
    }
    updatePlayback();
    return true;
}

// Opens the default output in the codec's rate and channel count. SDL leaves a new device paused,
// so no sound is pulled until updatePlayback() starts it. The callback holds a raw pointer to this
// object, so the device must be closed before the object goes away.
bool CastAudioDecoder::openDevice() {
    SDL_AudioSpec wanted{};
    wanted.freq = codecContext_->sample_rate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(deviceChannels_);
    wanted.samples = static_cast<Uint16>(deviceFrames_);
    wanted.callback = &CastAudioDecoder::audioCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No allowed changes: SDL converts when the hardware differs.
    audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    devicePlaying_ = false;
    return audioDevice_ != 0;
}

void CastAudioDecoder::updatePlayback() {
    // Starts the device once. If output is marked unavailable at opening time, the device stays
    // paused and a later packet brings the call back here through retrySpeaker().
    if (audioDevice_ != 0 && !devicePlaying_ && levels_.outputAvailable.load()) {
        SDL_PauseAudioDevice(audioDevice_, 0);
        devicePlaying_ = true;
    }
}

// Runs before each decoded packet, so it has to be cheap: with a device open it merely checks
// playback, and without one it returns until the retry time is reached.
void CastAudioDecoder::retrySpeaker() {
    if (audioDevice_ != 0) {
        updatePlayback();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now < nextDeviceAttempt_) {
        return;
    }
    // Moved forward before the attempt, so a failure at any step below also waits the full
    // interval.
    nextDeviceAttempt_ = now + kDeviceRetryInterval;
    {
        // The audio subsystem may have failed to start with no device at
        // all; it is tried again too (the lock keeps two decoders apart).
        static std::mutex initMutex;
        std::lock_guard<std::mutex> lock(initMutex);
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return;
        }
    }
    if (openDevice()) {
        // A device that could not be opened before and opens now is a
        // speaker that appeared, whether or not the system's list has
        // caught up yet.
        qInfo().nospace() << "[media/audio type=" << type_
                          << "] a speaker opened: the cast's sound plays on it again";
        // Set before updatePlayback(), which refuses to start the device while the flag is false;
        // the callback also plays silence until it is true.
        levels_.outputAvailable.store(true);
        updatePlayback();
    }
}

// Releases everything open() and decoding built up. It may run at any stage of a failed open and
// more than once, since handles are cleared after release.
void CastAudioDecoder::close() {
    if (audioDevice_ != 0) {
        SDL_PauseAudioDevice(audioDevice_, 1);
        // The device goes first: after this returns SDL no longer runs the callback, so the
        // regulator can be closed further down without a fill() in progress.
        SDL_CloseAudioDevice(audioDevice_);
        audioDevice_ = 0;
    }
    devicePlaying_ = false;
    nextDeviceAttempt_ = {};
    if (hubSession_ != 0) {
        hub_.endSession(hubSession_);
        hubSession_ = 0;
    }
    // A block that is not yet full is dropped, not written short to the hub.
    discardHubBlock();
    blockChannels_ = 0;
    blockRate_ = 0;
    swr_free(&hubConverter_);
    av_channel_layout_uninit(&hubInputLayout_);
    hubInputRate_ = 0;
    hubInputChannels_ = 0;
    // No real sample format is negative, so the first frame after reopening cannot match the old
    // converter's input.
    hubInputFormat_ = -1;
    hubBuffer_.clear();
    regulator_.close();
    avcodec_free_context(&codecContext_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    codec_ = nullptr;
    pendingStaged_ = false;
    // The next codec context starts with no history, so it counts as not yet warmed up until
    // primeAndDiscard() has run.
    warmUpPending_ = true;
}

void CastAudioDecoder::noteRejected(RejectKind kind, int code) {
    ++rejectedPackets_;
    const auto index = static_cast<std::size_t>(kind);
    const std::uint64_t count = ++rejectCounts_[index];
    // Log the first of each kind and then every 100th, with the count.
    if (count == 1 || count % 100 == 0) {
        // Indexed by the numeric value of RejectKind, so the texts must stay in the order of the
        // enumerators.
        static constexpr const char* kWhat[] = {"packet rejected", "frame not decoded",
                                                "oversized payload dropped"};
        qWarning().nospace() << "[media/audio type=" << type_ << "] " << kWhat[index] << ": "
                             << errorText(code).c_str() << " (" << count << " so far)";
    }
}

// Copies the payload into a packet that owns its memory and decodes it at once, so the caller may
// reuse its buffer on return. True means the packet was handed to decodeStep(); a codec error
// there is counted and logged but does not change the result.
bool CastAudioDecoder::decodePacket(const std::uint8_t* data, int size, std::int64_t ptsUs) {
    if (codecContext_ == nullptr || packet_ == nullptr || data == nullptr || size <= 0) {
        return false;
    }
    if (size > kMaxPayloadBytes) {
        noteRejected(RejectKind::Oversized, AVERROR(EINVAL));
        return false;
    }
    av_packet_unref(packet_);
    // av_new_packet adds zeroed input padding behind the payload.
    if (av_new_packet(packet_, size) < 0) {
        return false;
    }
    std::memcpy(packet_->data, data, static_cast<std::size_t>(size));
    packet_->pts = ptsUs;
    packet_->dts = ptsUs;
    if (frame_ == nullptr) {
        return true;
    }
    decodeStep();
    return true;
}

// Runs one packet through the codec just to build up its internal state. The decoded frame is
// thrown away, so neither the speaker nor the hub receives it, and codec errors are ignored.
bool CastAudioDecoder::primeAndDiscard(const std::uint8_t* data, int size) {
    if (codecContext_ == nullptr || packet_ == nullptr || frame_ == nullptr || data == nullptr ||
        size <= 0 || size > kMaxPayloadBytes) {
        return false;
    }
    av_packet_unref(packet_);
    if (av_new_packet(packet_, size) < 0) {
        return false;
    }
    std::memcpy(packet_->data, data, static_cast<std::size_t>(size));
    packet_->pts = 0;
    packet_->dts = 0;
    avcodec_send_packet(codecContext_, packet_);
    av_packet_unref(packet_);
    if (avcodec_receive_frame(codecContext_, frame_) == 0) {
        av_frame_unref(frame_);
    }
    warmUpPending_ = false;
    ++primingPackets_;
    return true;
}

// Prepares a packet for a later decodePendingPacket(). A new call replaces what was staged before,
// and a refused payload leaves nothing staged, because the flag is cleared first.
bool CastAudioDecoder::stagePendingPacket(const std::uint8_t* data, int size, std::int64_t ptsUs) {
    pendingStaged_ = false;
    if (codecContext_ == nullptr || packet_ == nullptr || data == nullptr || size <= 0) {
        return false;
    }
    if (size > kMaxPayloadBytes) {
        noteRejected(RejectKind::Oversized, AVERROR(EINVAL));
        return false;
    }
    // The decoder may read up to AV_INPUT_BUFFER_PADDING_SIZE bytes past the
    // payload; that room exists and is zero.
    const std::size_t padded = static_cast<std::size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE;
    // The stage grows when needed and never shrinks here, so steady packet sizes cause no further
    // allocation.
    if (pendingStage_.size() < padded) {
        pendingStage_.resize(padded);
    }
    std::memcpy(pendingStage_.data(), data, static_cast<std::size_t>(size));
    std::memset(pendingStage_.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    // Frees any earlier payload and resets the fields. The packet then borrows pendingStage_
    // without owning it, so a later unref leaves that memory alone, and the stage must not be
    // resized or overwritten until the packet is decoded.
    av_packet_unref(packet_);
    packet_->data = pendingStage_.data();
    packet_->size = size;
    packet_->pts = ptsUs;
    packet_->dts = ptsUs;
    pendingStaged_ = true;
    return true;
}

void CastAudioDecoder::decodePendingPacket() {
    if (codecContext_ == nullptr || packet_ == nullptr || frame_ == nullptr || !pendingStaged_) {
        return;
    }
    // Cleared before decoding, so one staged packet is decoded once even if this is called again.
    pendingStaged_ = false;
    decodeStep();
}

// Sends packet_ to the codec and passes on every frame that comes out; shared by the direct and
// the staged route, which both leave their payload in packet_.
void CastAudioDecoder::decodeStep() {
    retrySpeaker();
    // Saved now because the unref below resets the packet's time.
    const std::int64_t packetTime = packet_->pts == AV_NOPTS_VALUE ? kNoTime : packet_->pts;
    const int sent = avcodec_send_packet(codecContext_, packet_);
    av_packet_unref(packet_);
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        noteRejected(RejectKind::Packet, sent);
        return;
    }
    std::int64_t decodedSamples = 0;
    // One packet may yield no frame or several, so frames are taken until the codec asks for more
    // input, ends or fails.
    for (;;) {
        const int received = avcodec_receive_frame(codecContext_, frame_);
        if (received < 0) {
            if (received != AVERROR(EAGAIN) && received != AVERROR_EOF) {
                noteRejected(RejectKind::Frame, received);
            }
            break;
        }
        const int rate = codecContext_->sample_rate;
        // Frames without their own time are placed by the samples already decoded from this
        // packet: with a packet at 1000000 us and 1024 samples before it at 44100 Hz, the second
        // frame gets 1023219 us.
        if (frame_->pts == AV_NOPTS_VALUE && packetTime != kNoTime && rate > 0) {
            frame_->pts = packetTime + decodedSamples * 1000000 / rate;
        }
        if (feedsHub_ && hubSession_ != 0) {
            pushFrameToHub(frame_);
        }
        // With no device there is no callback to drain the regulator, so it is not fed.
        if (audioDevice_ != 0) {
            regulator_.feed(frame_);
        }
        decodedSamples += frame_->nb_samples;
        av_frame_unref(frame_);
    }
}

void CastAudioDecoder::pushFrameToHub(const AVFrame* frame) {
    if (hubSession_ == 0 || frame->nb_samples <= 0 || frame->sample_rate <= 0 ||
        frame->format < 0) {
        return;
    }
    AVChannelLayout inputLayout{};
    // The frame's own layout wins, then the codec's, and stereo is assumed when neither names any
    // channels.
    if (frame->ch_layout.nb_channels > 0) {
        av_channel_layout_copy(&inputLayout, &frame->ch_layout);
    } else if (codecContext_->ch_layout.nb_channels > 0) {
        av_channel_layout_copy(&inputLayout, &codecContext_->ch_layout);
    } else {
        av_channel_layout_default(&inputLayout, 2);
    }
    const int channels = inputLayout.nb_channels;
    if (channels < 1 || channels > 8) {
        av_channel_layout_uninit(&inputLayout);
        return;
    }
    // The converter keeps resampling state between frames, so it is rebuilt only when rate, format
    // or layout differ from what it was made for.
    const bool reuse = hubConverter_ != nullptr && frame->sample_rate == hubInputRate_ &&
                       frame->format == hubInputFormat_ && channels == hubInputChannels_ &&
                       av_channel_layout_compare(&inputLayout, &hubInputLayout_) == 0;
    if (!reuse) {
        // Built completely before the old one is replaced, so a failure leaves the old converter
        // and its recorded input still matching each other.
        SwrContext* converter = nullptr;
        AVChannelLayout stereo{};
        av_channel_layout_default(&stereo, 2);
        int ret = swr_alloc_set_opts2(&converter, &stereo, AV_SAMPLE_FMT_S16, kHubRate,
                                      &inputLayout, static_cast<AVSampleFormat>(frame->format),
                                      frame->sample_rate, 0, nullptr);
        if (ret >= 0) {
            ret = swr_init(converter);
        }
        av_channel_layout_uninit(&stereo);
        if (ret < 0) {
            swr_free(&converter);
            qWarning() << "Android USB source PCM converter initialization failed:" << ret;
            av_channel_layout_uninit(&inputLayout);
            return;
        }
        swr_free(&hubConverter_);
        hubConverter_ = converter;
        // These fields must describe the converter just installed, or the reuse test above would
        // feed it frames of the wrong shape.
        av_channel_layout_uninit(&hubInputLayout_);
        av_channel_layout_copy(&hubInputLayout_, &inputLayout);
        hubInputRate_ = frame->sample_rate;
        hubInputFormat_ = frame->format;
        hubInputChannels_ = channels;
        const char* formatName = av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format));
        qInfo() << "Android USB source PCM normalized from" << frame->sample_rate << "Hz,"
                << channels << "channels, sample format" << (formatName ? formatName : "?")
                << "to 48000 Hz S16 stereo";
    }
    av_channel_layout_uninit(&inputLayout);

    // Upper bound on the output: samples still held in the converter plus the new ones, scaled to
    // the hub rate and rounded up. With nothing held, 1024 samples at 44100 Hz need room for 1115.
    const std::int64_t capacity =
        av_rescale_rnd(swr_get_delay(hubConverter_, frame->sample_rate) + frame->nb_samples,
                       kHubRate, frame->sample_rate, AV_ROUND_UP);
    if (capacity <= 0 || capacity > (1 << 24)) {
        return;
    }
    // The buffer only grows; the converter writes every sample it reports.
    const std::size_t needSamples = static_cast<std::size_t>(capacity) * kHubChannels;
    if (hubBuffer_.size() < needSamples) {
        try {
            hubBuffer_.resize(needSamples);
        } catch (const std::bad_alloc&) {
            qWarning() << "Android USB source PCM conversion buffer allocation failed";
            return;
        }
    }
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(hubBuffer_.data());
    const std::uint8_t** in = const_cast<const std::uint8_t**>(frame->extended_data);
    const int converted =
        swr_convert(hubConverter_, &out, static_cast<int>(capacity), in, frame->nb_samples);
    if (converted < 0) {
        qWarning() << "Android USB source PCM frame conversion failed:" << converted;
        // Dropping the converter and its recorded input makes the next frame build a fresh one.
        swr_free(&hubConverter_);
        av_channel_layout_uninit(&hubInputLayout_);
        hubInputRate_ = 0;
        hubInputChannels_ = 0;
        hubInputFormat_ = -1;
        return;
    }
    // Not an error: the resampler may keep all of a short input until more arrives.
    if (converted == 0) {
        return;
    }
    const std::size_t convertedSamples = static_cast<std::size_t>(converted) * kHubChannels;
    // Muting still sends zeros, so blocks and their times continue without a gap.
    if (levels_.muted.load()) {
        std::fill_n(hubBuffer_.begin(), convertedSamples, std::int16_t{0});
    } else {
        applyHubLevel(hubBuffer_.data(), convertedSamples, levels_.volumePercent.load());
    }
    const std::int64_t frameTime = frame->pts == AV_NOPTS_VALUE ? kNoTime : frame->pts;
    pushToPcmHub(hubBuffer_.data(), static_cast<std::uint32_t>(converted), kHubRate, kHubChannels,
                 frameTime);
}

void CastAudioDecoder::applyHubLevel(std::int16_t* samples, std::size_t count, int percent) {
    // Every sample s becomes s x percent / 100 rounded to the nearest integer
    // (halves away from zero), the level clamped to 0..100; 100 and above
    // leave the samples as they are. Exact in integers (no saturation
    // needed), looked up in a table of all 65536 values made for the level.
    percent = std::clamp(percent, 0, 100);
    if (percent == 100) {
        return;
    }
    // The table is filled again only when the level changes; frames at the same level just look
    // values up.
    if (percent != levelTablePercent_) {
        levelTable_.resize(65536);
        for (std::int32_t s = -32768; s <= 32767; ++s) {
            const std::int32_t product = s * percent;
            // The cast to unsigned maps negative samples to the upper half of the table, so -1 is
            // entry 65535, and the lookup below uses the same mapping. At 50 percent a sample of
            // -3 gives (-150 - 50) / 100 = -2, and 3 gives 2.
            levelTable_[static_cast<std::uint16_t>(s)] =
                static_cast<std::int16_t>((product + (product < 0 ? -50 : 50)) / 100);
        }
        levelTablePercent_ = percent;
    }
    const std::int16_t* table = levelTable_.data();
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = table[static_cast<std::uint16_t>(samples[i])];
    }
}

void CastAudioDecoder::discardHubBlock() {
    blockFrames_ = 0;
    blockStartUs_ = kNoTime;
}

// Collects samples into blocks of one fiftieth of a second and writes each to the hub when full.
// What is left over waits in blockSamples_ for the next call, provided that call continues it
// closely enough in time.
void CastAudioDecoder::pushToPcmHub(const std::int16_t* samples, std::uint32_t frames, int rate,
                                    int channels, std::int64_t timeUs) {
    if (hubSession_ == 0 || samples == nullptr || frames == 0 || rate <= 0 || channels < 1 ||
        channels > 8) {
        return;
    }
    // A fiftieth of a second, rounded to the nearest frame: 960 frames at 48000 Hz, 221 at 11025
    // Hz.
    const int blockSize = (rate + 25) / 50;
    if (blockSize < 1 || blockSize > static_cast<int>(kSourcePcmMaxFrames)) {
        return;
    }
    const auto block = static_cast<std::uint32_t>(blockSize);
    if (rate != blockRate_ || channels != blockChannels_) {
        // Samples of another rate or channel count cannot share a block, so the started one is
        // lost.
        discardHubBlock();
        blockRate_ = rate;
        blockChannels_ = channels;
    } else if (blockFrames_ > 0 && blockStartUs_ != kNoTime && timeUs != kNoTime) {
        // The distance between the new samples and the end of the partial block. A block begun at
        // 1000000 us with 480 frames at 48000 Hz ends at 1010000 us: samples at 1010500 us are
        // joined to it, while samples at 1200000 us are 190000 us away and start afresh. Jumps
        // backwards count the same way.
        const std::int64_t continuation =
            timeUs - std::int64_t{blockFrames_} * 1000000 / rate - blockStartUs_;
        if (std::llabs(continuation) > kHubContinuityUs) {
            discardHubBlock();
        }
    }
    std::uint32_t copied = 0;
    while (copied < frames) {
        if (blockFrames_ == 0) {
            // A block beginning partway through the input gets the time of its own first sample.
            // With an empty block and 1024 frames at 48000 Hz, 960 go out at once and the other 64
            // start a block 20000 us after timeUs.
            blockStartUs_ =
                timeUs == kNoTime ? kNoTime : timeUs + std::int64_t{copied} * 1000000 / rate;
        }
        // Takes no more than the input still has or the block still lacks, so blockFrames_ never
        // passes the block size.
        const std::uint32_t count = std::min(frames - copied, block - blockFrames_);
        std::memcpy(blockSamples_.data() + std::size_t{blockFrames_} * channels,
                    samples + std::size_t{copied} * channels,
                    std::size_t{count} * channels * sizeof(std::int16_t));
        blockFrames_ += count;
        copied += count;
        if (blockFrames_ == block) {
            hub_.write(hubSession_, blockSamples_.data(), block, rate, channels, blockStartUs_);
            ++hubBlocksWritten_;
            // Nothing is lost here: the full block has been written, and this resets the count and
            // start time for the next one.
            discardHubBlock();
        }
    }
}

// Called by SDL on its audio thread, which expects the whole buffer to be filled; hence the zeros
// on the paths that do not reach the regulator.
void CastAudioDecoder::audioCallback(void* userData, std::uint8_t* stream, int length) {
    auto* self = static_cast<CastAudioDecoder*>(userData);
    if (self == nullptr || stream == nullptr || length <= 0) {
        return;
    }
    if (!self->levels_.outputAvailable.load(std::memory_order_relaxed)) {
        std::memset(stream, 0, static_cast<std::size_t>(length));
        return;
    }
    const std::uint64_t frameBytes = self->regulator_.frameBytes();
    // The zero test comes first because the remainder below would otherwise divide by zero.
    if (frameBytes == 0 || static_cast<std::uint64_t>(length) % frameBytes != 0) {
        // Logged from the audio thread only in this broken-device case.
        qCritical() << "音频数据不是样本倍数, len =" << length << "sample_size =" << frameBytes;
        std::memset(stream, 0, static_cast<std::size_t>(length));
        return;
    }
    // Bytes to frames: 2048 bytes of 16-bit stereo, at 4 bytes a frame, ask for 512.
    self->regulator_.fill(stream, static_cast<std::uint32_t>(length / frameBytes));
}

}  // namespace media
