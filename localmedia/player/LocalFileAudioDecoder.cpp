/*
 * Turns compressed audio packets into played sound in two stages that meet at the audio frame
 * queue: decodeLoop() fills it on its own thread, and SDL's callback empties it through fill() and
 * nextAudioBlock(). prepare() and then openCodec() must succeed before decodeLoop() runs; the
 * device is opened later, once the first decoded frame has shown the sample rate. Serial numbers
 * tie the stages together: a packet or frame whose serial differs from the packet queue's current
 * one is stale, as after a seek, and is thrown away. Between unpausing and closing the device, the
 * resampler and its buffer are used by the callback without a lock.
 */
#include "localmedia/player/LocalFileAudioDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <QDebug>

#include "localmedia/player/LocalMediaLimits.h"
#include "localmedia/player/LocalPlaybackState.h"
#include "media/audio/SpeakerLevels.h"
#include "media/pcmhub/SourcePcmHub.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace localmedia {

namespace {
// Marks a frame without a timestamp. It passes through the slot into audioBlockEndPts, where
// fill() tests for it and leaves the clock alone.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// What is asked of the output device.
constexpr int kWantedChannels = 2;
constexpr int kWantedSamples = 1024;
// The most silence played per step while no sound is ready.
constexpr int kSilenceChunkBytes = 512;
}  // namespace

void applyLocalMediaGain(std::int16_t* samples, std::size_t byteCount, int volumePercent) {
    if (samples == nullptr) {
        return;
    }
    // The product is clamped while still a float, because converting an out-of-range value to 16
    // bits is undefined. At volume 100 the gain is 2, so 20000 becomes 40000 and is stored as
    // 32767; at volume 25 the gain is 0.5, so -3 becomes -1.5 and is cut to -1.
    const float gain = static_cast<float>(volumePercent) / 50.0f;
    const std::size_t count = byteCount / 2;
    for (std::size_t i = 0; i < count; ++i) {
        const float scaled = std::trunc(static_cast<float>(samples[i]) * gain);
        samples[i] = static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
    }
}

LocalFileAudioDecoder::LocalFileAudioDecoder(LocalPlaybackState& state, std::uint64_t pcmSession,
                                             media::SpeakerLevels& speaker,
                                             media::SourcePcmHub& hub)
    : state_(state), pcmSession_(pcmSession), speaker_(speaker), hub_(hub) {
}

LocalFileAudioDecoder::~LocalFileAudioDecoder() {
    // The loop closed the device; this is for a decoder whose thread never
    // ran. The playback record may be gone by now: it is not touched.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
    }
    releaseAll();
}

// Runs at the end of decodeLoop() and again in the destructor. The second run is harmless because
// the free calls reset their pointers to null. The device must be closed first, since its callback
// uses the resampler and the convert buffer.
void LocalFileAudioDecoder::releaseAll() {
    av_packet_free(&packet_);
    avcodec_free_context(&codecContext_);
    swr_free(&resampler_);
    av_channel_layout_uninit(&sourceLayout_);
    av_channel_layout_uninit(&codecLayout_);
    if (convertBuffer_ != nullptr) {
        av_freep(&convertBuffer_);
    }
    convertBufferBytes_ = 0;
}

// Must precede openCodec(), which reads stream_. The serials start at -1, meaning that no packet
// has been taken and no serial has been finished yet.
int LocalFileAudioDecoder::prepare(AVFormatContext* formatContext, AVStream* stream) {
    if (formatContext == nullptr || stream == nullptr) {
        return AVERROR(EINVAL);
    }
    packet_ = av_packet_alloc();
    if (packet_ == nullptr) {
        return AVERROR(ENOMEM);
    }
    finishedSerial_ = -1;
    state_.audioFinishedSerial.store(-1);
    packetPending_ = false;
    state_.audioPacketSerial.store(-1);
    stream_ = stream;
    timeBase_ = stream->time_base;
    return 0;
}

int LocalFileAudioDecoder::openCodec() {
    codec_ = avcodec_find_decoder(stream_->codecpar->codec_id);
    if (codec_ == nullptr) {
        return -8;
    }
    // When a later step fails, the context stays in the member and is freed by releaseAll().
    codecContext_ = avcodec_alloc_context3(codec_);
    if (codecContext_ == nullptr ||
        avcodec_parameters_to_context(codecContext_, stream_->codecpar) < 0) {
        return -9;
    }
    // Tells the decoder the unit of the packet timestamps. decodeLoop() converts frame timestamps
    // to seconds with the same time base.
    codecContext_->pkt_timebase = stream_->time_base;
    if (avcodec_open2(codecContext_, codec_, nullptr) < 0) {
        return -10;
    }
    return 0;
}

// Alternates between collecting frames and submitting packets: it collects until the decoder asks
// for more input, then submits one packet and tries again. Output is collected only while the last
// packet's serial is still current, so after a seek the loop goes straight to fetching new
// packets.
int LocalFileAudioDecoder::decodeFrame(AVFrame* frame) {
    LocalMediaPacketQueue& packets = *state_.audioPackets;
    for (;;) {
        if (packets.serial() == state_.audioPacketSerial.load()) {
            if (packets.aborted()) {
                return -1;
            }
            const int received = avcodec_receive_frame(codecContext_, frame);
            if (received >= 0) {
                return 1;
            }
            if (received == AVERROR_EOF) {
                // The drained decoder is flushed because it would otherwise refuse further
                // packets. After this return decodeLoop() calls again and blocks in the packet
                // queue, so the thread is still there if a later seek brings new packets.
                finishedSerial_ = state_.audioPacketSerial.load();
                state_.audioFinishedSerial.store(finishedSerial_);
                avcodec_flush_buffers(codecContext_);
                return 0;
            }
            if (received == AVERROR_INVALIDDATA) {
                // Damaged sound, reported as its frame is collected: only
                // that frame is lost, as with a damaged packet at
                // submission.
                continue;
            }
            if (received != AVERROR(EAGAIN)) {
                return received;
            }
        }
        for (;;) {
            // An empty queue is announced before the blocking get() below, so that the
            // demultiplexer ends its wait early instead of sleeping out its interval.
            if (packets.packetCount() == 0) {
                state_.wakeDemuxer();
            }
            // A packet the decoder did not accept is still in packet_ and goes first; fetching
            // another here would overwrite it. It still passes the serial check below, so a seek
            // in the meantime discards it.
            if (packetPending_) {
                packetPending_ = false;
            } else {
                const int previousSerial = state_.audioPacketSerial.load();
                int serial = 0;
                if (packets.get(packet_, true, &serial) < 0) {
                    return -1;
                }
                state_.audioPacketSerial.store(serial);
                // The first packet of a new serial does not continue the earlier ones. The flush
                // drops the decoder's leftover state, and the finished mark is withdrawn because
                // this serial has not been played to its end.
                if (previousSerial != serial) {
                    avcodec_flush_buffers(codecContext_);
                    finishedSerial_ = -1;
                    state_.audioFinishedSerial.store(-1);
                }
            }
            if (packets.serial() == state_.audioPacketSerial.load()) {
                break;
            }
            av_packet_unref(packet_);
        }
        if (avcodec_send_packet(codecContext_, packet_) == AVERROR(EAGAIN)) {
            av_log(codecContext_, AV_LOG_ERROR,
                   "Receive_frame and send_packet both returned EAGAIN, which is an API "
                   "violation.\n");
            packetPending_ = true;
        } else {
            // Other submission errors (a damaged packet) only lose that packet.
            av_packet_unref(packet_);
        }
    }
}

// SDL opens a device paused, so the callback does not run until the unpause near the end, and
// everything it reads must be set before that. A failure after the device was opened leaves it
// open; decodeLoop() then breaks out and closes it.
int LocalFileAudioDecoder::openDevice(const AVFrame* frame) {
    wantedSpec_ = SDL_AudioSpec{};
    wantedSpec_.freq = frame->sample_rate;
    wantedSpec_.format = AUDIO_S16SYS;
    wantedSpec_.channels = kWantedChannels;
    wantedSpec_.silence = 0;
    wantedSpec_.samples = kWantedSamples;
    wantedSpec_.callback = &LocalFileAudioDecoder::fillAudioDevice;
    wantedSpec_.userdata = this;
    // Only rate and channel count may differ from what was asked. The sample format is not
    // negotiable, so SDL converts if the hardware needs another one and the callback can count on
    // signed 16-bit samples.
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &wantedSpec_, &obtainedSpec_,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        qCritical() << "无法打开音频设备:" << SDL_GetError();
        return -5;
    }
    state_.audioDevice.store(device_);
    // Must come before configureResampler(), which falls back to this layout when the frame
    // carries none.
    if (codecContext_->ch_layout.nb_channels > 0) {
        av_channel_layout_copy(&codecLayout_, &codecContext_->ch_layout);
    }
    const int made = configureResampler(frame);
    if (made < 0) {
        qCritical() << "swr_init failed:" << made;
        return made;
    }
    // Both are in bytes, at two bytes a sample. Stereo at 48000 Hz gives 192000 bytes per second,
    // and a buffer of 1024 samples gives 4096 bytes, about 21 ms of sound.
    state_.bytesPerSecond = obtainedSpec_.channels * obtainedSpec_.freq * 2;
    state_.deviceBufferBytes = obtainedSpec_.channels * obtainedSpec_.samples * 2;
    // Room for four device buffers and a margin, so that the callback seldom has to allocate. With
    // 1024 samples this is 4352 samples per channel, or 17408 bytes in stereo.
    if (av_samples_alloc(&convertBuffer_, &convertBufferBytes_, obtainedSpec_.channels,
                         obtainedSpec_.samples * 4 + 256, AV_SAMPLE_FMT_S16, 0) < 0) {
        convertBuffer_ = nullptr;
        convertBufferBytes_ = 0;
        return AVERROR(ENOMEM);
    }
    // The stall detection measures from the last callback. Setting the time before the unpause
    // gives the device its full allowance to make the first call.
    state_.lastAudioCallbackUs.store(nowMicroseconds());
    SDL_PauseAudioDevice(device_, 0);
    deviceNotOpened_ = false;
    return 0;
}

// SDL_CloseAudioDevice() returns only when the callback is no longer running, which is what allows
// decodeLoop() to call releaseAll() right afterwards.
void LocalFileAudioDecoder::closeDevice() {
    if (device_ != 0) {
        SDL_PauseAudioDevice(device_, 1);
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        state_.audioDevice.store(0);
    }
}

void LocalFileAudioDecoder::decodeLoop() {
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) {
        state_.fail();
        emit terminateAudioDecodingThread();
        return;
    }
    int result = 0;
    for (;;) {
        result = decodeFrame(frame);
        if (result < 0) {
            break;
        }
        if (result == 0) {
            continue;
        }
        // These values are divided by or passed to the resampler later. A frame without a usable
        // rate, sample count or format ends the playback as a failure.
        if (frame->sample_rate <= 0 || frame->nb_samples <= 0 || frame->format < 0) {
            result = AVERROR_INVALIDDATA;
            break;
        }
        // Without a slot the loop ends while result is still 1, so this exit is not reported as a
        // failure.
        LocalMediaQueuedFrame* slot = state_.audioFrames->peekWritable();
        if (slot == nullptr) {
            break;
        }
        slot->pts = frame->pts == AV_NOPTS_VALUE
                        ? kNaN
                        : static_cast<double>(frame->pts) * av_q2d(timeBase_);
        slot->serial = state_.audioPacketSerial.load();
        // In seconds: 1024 samples at 48000 Hz last about 0.0213 s.
        slot->duration = static_cast<double>(frame->nb_samples) / frame->sample_rate;
        if (deviceNotOpened_) {
            // A failure here must end the playback: a file whose sound
            // cannot be converted would otherwise play on silently.
            result = openDevice(frame);
            if (result < 0) {
                break;
            }
        }
        // Moving resets the source frame, so openDevice() and the slot fields above must read it
        // first. The callback cannot see the slot before push().
        av_frame_move_ref(slot->frame, frame);
        state_.audioFrames->push();
    }
    if (!state_.abortRequested.load()) {
        if (result < 0) {
            state_.fail();
        }
        // Unless the playback was aborted, the current serial is marked finished even after an
        // error.
        finishedSerial_ = state_.audioPacketSerial.load();
        state_.audioFinishedSerial.store(finishedSerial_);
    }
    av_frame_free(&frame);
    closeDevice();
    releaseAll();
    emit terminateAudioDecodingThread();
}

// Called by the decoder thread before the unpause and by the callback afterwards, so the two never
// run it at once. The new resampler is built before the old one is freed; on failure the old one
// and its source description stay in place.
int LocalFileAudioDecoder::configureResampler(const AVFrame* frame) {
    if (frame == nullptr || frame->sample_rate <= 0 || frame->format < 0 ||
        obtainedSpec_.freq <= 0 || obtainedSpec_.channels == 0) {
        return AVERROR(EINVAL);
    }
    const AVChannelLayout& layout =
        frame->ch_layout.nb_channels > 0 ? frame->ch_layout : codecLayout_;
    SwrContext* made = nullptr;
    AVChannelLayout input{};
    if (const int result =
            makeLocalMediaResampler(layout, frame->format, frame->sample_rate,
                                    obtainedSpec_.channels, obtainedSpec_.freq, &made, &input);
        result < 0) {
        return result;
    }
    swr_free(&resampler_);
    resampler_ = made;
    av_channel_layout_uninit(&sourceLayout_);
    // A plain copy hands over whatever the layout owns, so `input` is not released here. The old
    // layout had to be released first.
    sourceLayout_ = input;
    sourceRate_ = frame->sample_rate;
    sourceFormat_ = frame->format;
    return 0;
}

// Called by fill() only when the previous block is used up, which is why the convert buffer may be
// overwritten or reallocated here. It never returns 0: a frame that yields no sound is removed and
// answered with -1, and fill() plays a short silence before asking again.
int LocalFileAudioDecoder::nextAudioBlock() {
    if (state_.abortRequested.load() || state_.failed.load() || state_.paused.load()) {
        return -1;
    }
    LocalMediaFrameQueue& frames = *state_.audioFrames;
    LocalMediaQueuedFrame* slot = nullptr;
    for (;;) {
        // Does not wait, since the audio thread must not stall. Frames left from an older serial
        // are skipped until a current one or an empty queue is found.
        slot = frames.peekReadable(false);
        if (slot == nullptr) {
            return -1;
        }
        if (slot->serial == state_.audioPackets->serial()) {
            break;
        }
        frames.next();
    }
    const AVFrame* frame = slot->frame;
    // The frame that caused the error is removed as well, so it is not met again.
    auto failWith = [&](int code) {
        frames.next();
        state_.fail();
        return code;
    };
    if (resampler_ == nullptr || frame->sample_rate <= 0 || frame->nb_samples <= 0 ||
        frame->format < 0) {
        return failWith(AVERROR_INVALIDDATA);
    }
    // A file may change its format midway. A frame without a layout does not count as a change and
    // goes on with the present resampler.
    if (frame->sample_rate != sourceRate_ || frame->format != sourceFormat_ ||
        (frame->ch_layout.nb_channels > 0 &&
         av_channel_layout_compare(&frame->ch_layout, &sourceLayout_) != 0)) {
        const int made = configureResampler(frame);
        if (made < 0) {
            return failWith(made);
        }
    }
    const int channels = obtainedSpec_.channels;
    // An upper bound for the output, including samples the resampler still holds. With nothing
    // held, 1024 samples from 44100 to 48000 Hz give 1114.6, rounded up to 1115.
    const std::int64_t wanted =
        av_rescale_rnd(swr_get_delay(resampler_, sourceRate_) + frame->nb_samples,
                       obtainedSpec_.freq, sourceRate_, AV_ROUND_UP);
    if (wanted <= 0 || wanted > std::numeric_limits<int>::max() / 4) {
        return failWith(AVERROR_INVALIDDATA);
    }
    const int out = static_cast<int>(wanted);
    if (convertBufferBytes_ / (2 * channels) < out) {
        av_freep(&convertBuffer_);
        convertBufferBytes_ = 0;
        int size = 0;
        if (av_samples_alloc(&convertBuffer_, &size, channels, out + 256, AV_SAMPLE_FMT_S16, 0) <
            0) {
            convertBuffer_ = nullptr;
            return failWith(AVERROR(ENOMEM));
        }
        convertBufferBytes_ = size;
    }
    std::uint8_t* outputs[1] = {convertBuffer_};
    const int converted =
        swr_convert(resampler_, outputs, out,
                    const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted < 0) {
        qCritical() << "swr_convert failed:" << converted;
        return failWith(converted);
    }
    if (converted == 0) {
        frames.next();
        return -1;
    }
    const int bytes =
        av_samples_get_buffer_size(nullptr, channels, converted, AV_SAMPLE_FMT_S16, 1);
    if (bytes < 0) {
        return failWith(bytes);
    }
    if (bytes == 0) {
        frames.next();
        return -1;
    }
    lastBlockBytes_ = bytes;
    state_.audioBuffer = convertBuffer_;
    state_.audioDrained.store(false);
    state_.audioDrainDeadlineUs.store(0);
    // Timestamps below zero are raised to zero before the duration is added: a block at -0.02 s
    // lasting 0.021 s ends at 0.021 s.
    if (std::isnan(slot->pts)) {
        state_.audioBlockEndPts = kNaN;
    } else {
        slot->pts = std::max(slot->pts, 0.0);
        state_.audioBlockEndPts = slot->pts + slot->duration;
    }
    state_.audioBlockSerial = slot->serial;
    // Must follow the last use of `slot` and `frame`, because next() gives the slot back to the
    // decoder thread.
    frames.next();
    return bytes;
}

void LocalFileAudioDecoder::fillAudioDevice(void* userdata, Uint8* stream, int length) {
    auto* decoder = static_cast<LocalFileAudioDecoder*>(userdata);
    if (decoder == nullptr) {
        std::memset(stream, 0, static_cast<std::size_t>(std::max(length, 0)));
        return;
    }
    decoder->fill(stream, length);
}

// Fills the whole request piece by piece. A block may span several callbacks, with
// audioBufferIndex keeping the place, and one callback may use several blocks.
void LocalFileAudioDecoder::fill(Uint8* stream, int length) {
    LocalPlaybackState& s = state_;
    const std::int64_t callbackTime = nowMicroseconds();
    s.lastAudioCallbackUs.store(callbackTime);
    const int totalLength = length;
    Uint8* out = stream;
    bool hadSound = false;
    while (length > 0) {
        if (s.audioBufferIndex >= s.audioBufferSize) {
            const int bytes = nextAudioBlock();
            if (bytes < 0) {
                s.audioBuffer = nullptr;
                // Silence is cut into short pieces, so a frame that arrives during this callback
                // can still be played in it.
                s.audioBufferSize = std::min(length, kSilenceChunkBytes);
                s.audioClockInvalid.store(true);
            } else {
                s.audioBufferSize = bytes;
                s.audioClockInvalid.store(false);
            }
            s.audioBufferIndex = 0;
        }
        const int chunk = std::min(s.audioBufferSize - s.audioBufferIndex, length);
        // A piece of no length would leave `length` unchanged and the loop would never end, so the
        // rest is filled with silence instead.
        if (chunk <= 0) {
            std::memset(out, 0, static_cast<std::size_t>(length));
            s.audioClockInvalid.store(true);
            break;
        }
        // Judged by the block and not by what is heard: a muted block counts as sound too, so the
        // end of the file is also reached with the speaker muted.
        hadSound = hadSound || s.audioBuffer != nullptr;
        if (speaker_.muted.load() || s.paused.load() || s.audioBuffer == nullptr) {
            std::memset(out, 0, static_cast<std::size_t>(chunk));
        } else {
            std::memcpy(out, s.audioBuffer + s.audioBufferIndex, static_cast<std::size_t>(chunk));
            applyLocalMediaGain(reinterpret_cast<std::int16_t*>(out),
                                static_cast<std::size_t>(chunk), speaker_.volumePercent.load());
        }
        s.audioBufferIndex += chunk;
        out += chunk;
        length -= chunk;
    }
    const int channels = obtainedSpec_.channels;
    // Sent after gain and muting, so the hub gets what the device gets, silence included. The
    // length must be whole sample frames: 4096 stereo bytes make 1024 of them.
    if (pcmSession_ != 0 && stream != nullptr && totalLength > 0 &&
        obtainedSpec_.format == AUDIO_S16SYS && obtainedSpec_.freq > 0 && channels > 0 &&
        totalLength % (channels * 2) == 0) {
        hub_.write(pcmSession_, reinterpret_cast<const std::int16_t*>(stream),
                   static_cast<std::uint32_t>(totalLength / (channels * 2)), obtainedSpec_.freq,
                   channels, media::kSourcePcmNoTimestamp);
    }
    s.audioPendingBytes = s.audioBufferSize - s.audioBufferIndex;
    // The last block is used up, but its sound is still in the device. Two buffers of 4096 bytes
    // at 192000 bytes per second put the deadline about 42.7 ms after this callback.
    // nextAudioBlock() takes both marks back when more sound follows.
    if (hadSound && s.audioBufferIndex >= s.audioBufferSize) {
        const std::int64_t heardAfterUs =
            s.bytesPerSecond < 1 ? 0
                                 : std::max<std::int64_t>(0, av_rescale(2 * s.deviceBufferBytes,
                                                                        1000000, s.bytesPerSecond));
        s.audioDrained.store(true);
        s.audioDrainDeadlineUs.store(callbackTime + heardAfterUs);
    }
    const int queueSerial = s.audioPackets ? s.audioPackets->serial() : -1;
    // A block from an older serial must not move the clock after a seek. For a block ending at 10
    // s with 1920 bytes pending, and the buffers above, the clock is set to 10 - (8192 + 1920) /
    // 192000, about 9.947 s.
    if (!s.audioClockInvalid.load() && s.audioBlockSerial == queueSerial &&
        !std::isnan(s.audioBlockEndPts) && s.bytesPerSecond > 0 && s.audioClock) {
        s.audioClock->setAt(s.audioBlockEndPts -
                                static_cast<double>(2 * s.deviceBufferBytes + s.audioPendingBytes) /
                                    s.bytesPerSecond,
                            s.audioBlockSerial, static_cast<double>(callbackTime) / 1000000.0);
    }
}

}  // namespace localmedia
