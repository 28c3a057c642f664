/*
 * Decodes a media file with FFmpeg on the calling thread and feeds the pictures to the camera
 * writer at the pace of their timestamps. play() builds one Playback for each call, and run()
 * checks the path, opens the writer, the input and the decoders, then hands each packet to the
 * decoder of its stream. Decoded video goes through presentVideoFrame(), which waits, scales and
 * sends, while decoded sound is resampled and queued on the wave output. Packet, frame and buffers
 * are shared by both streams, so one packet is worked off before the next is read. The first error
 * ends the playback.
 */
#include "vcam/FilePlayback.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/base/LastError.h"
#include "vcam/CameraSections.h"
#include "vcam/CameraWriter.h"
#include "vcam/TextArgument.h"
#include "vcam/WaveOutQueue.h"

namespace vcam {

namespace {

// FFmpeg errors listed here get their own code, and the rest fall back to stepCode, which tells
// the caller which step failed. When openInput() cannot open a file, for example, AVERROR(ENOENT)
// gives kFileNotFound (2) and an unlisted error gives kOpenFailed (110).
std::uint32_t mapAvError(int error, std::uint32_t stepCode) {
    if (error == AVERROR(ENOMEM)) {
        return code::kOutOfMemory;
    }
    if (error == AVERROR(EINVAL)) {
        return code::kInvalidParameter;
    }
    if (error == AVERROR(ENOENT)) {
        return code::kFileNotFound;
    }
    if (error == AVERROR_EOF) {
        return code::kHandleEof;
    }
    return stepCode;
}

// Milliseconds of the steady clock, so a change of the system time cannot stall or rush the
// pacing. The value has meaning only as a difference to another tick.
std::uint64_t tickMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Owns the codec context. The destructor also covers a context whose opening failed halfway,
// because avcodec_free_context() accepts null and unopened contexts.
struct Decoder {
    AVCodecContext* context = nullptr;
    // Stays -1 until the decoder is fully open, and no packet carries that index.
    int streamIndex = -1;
    ~Decoder() { avcodec_free_context(&context); }
};

// On failure the context may already be allocated; it stays in *decoder and is freed with it, so
// the error returns need no cleanup.
std::uint32_t openStreamDecoder(AVFormatContext* input, int streamIndex, Decoder* decoder) {
    if (streamIndex < 0 || streamIndex >= static_cast<int>(input->nb_streams)) {
        return code::kInvalidParameter;
    }
    const AVStream* stream = input->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        return code::kUnsupportedType;
    }
    decoder->context = avcodec_alloc_context3(codec);
    if (decoder->context == nullptr) {
        return code::kOutOfMemory;
    }
    // The codec parameters found in the container must be in the context before avcodec_open2(),
    // since many decoders need the size, sample format or extra data from there.
    if (const int rc = avcodec_parameters_to_context(decoder->context, stream->codecpar); rc < 0) {
        return mapAvError(rc, code::kInvalidData);
    }
    if (const int rc = avcodec_open2(decoder->context, codec, nullptr); rc < 0) {
        return mapAvError(rc, code::kUnsupportedType);
    }
    decoder->streamIndex = streamIndex;
    return 0;
}

// One playback call: everything it opened is released by the destructor.
class Playback {
public:
    explicit Playback(bool withSound) : withSound_(withSound) {}
    ~Playback() {
        // The free and close calls for frame, packet, resampler and input accept null, so this
        // also works after run() stopped early. The two decoders are members and go after this
        // body; they hold copies of the stream parameters and do not need the input any more.
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        swr_free(&resampler_);
        avformat_close_input(&input_);
        wave_.close();
    }
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    std::uint32_t run(const char16_t* pathArgument);

private:
    std::uint32_t openInput(const std::string& path);
    std::uint32_t setUpSound();
    std::uint32_t receiveVideoFrames();
    std::uint32_t receiveAudioFrames();
    std::uint32_t presentVideoFrame();
    std::uint32_t playAudioFrame();
    std::uint32_t scaleFrameForCamera();

    const bool withSound_;
    AVFormatContext* input_ = nullptr;
    Decoder video_;
    Decoder audio_;
    SwrContext* resampler_ = nullptr;
    WaveOutQueue wave_;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    bool yuy2_ = false;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t startTick_ = 0;
    bool firstPtsSet_ = false;
    std::int64_t firstPtsMs_ = 0;
    // Counts the frames handed to the writer, whatever the result, and serves as the frame number
    // when timestamps have to be made up. framesPresented_ counts just those the writer accepted.
    std::uint64_t framesSent_ = 0;
    std::uint64_t framesPresented_ = 0;
    std::vector<std::uint8_t> scaled_;
    std::vector<std::uint8_t> pcm_;
};

std::uint32_t Playback::openInput(const std::string& path) {
    if (const int rc = avformat_open_input(&input_, path.c_str(), nullptr, nullptr); rc < 0) {
        return mapAvError(rc, code::kOpenFailed);
    }
    if (const int rc = avformat_find_stream_info(input_, nullptr); rc < 0) {
        return mapAvError(rc, code::kInvalidData);
    }
    // A negative result means that there is no video stream. Such a file is refused even when it
    // has sound.
    const int videoIndex = av_find_best_stream(input_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0) {
        return code::kUnsupportedType;
    }
    if (const std::uint32_t error = openStreamDecoder(input_, videoIndex, &video_); error != 0) {
        return error;
    }
    if (withSound_) {
        // Passing videoIndex as the related stream prefers sound from the same program as the
        // picture. A file without an audio stream plays silently with audio_.context left null,
        // but a stream that is found and cannot be opened fails the whole call.
        const int audioIndex =
            av_find_best_stream(input_, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
        if (audioIndex >= 0) {
            if (const std::uint32_t error = openStreamDecoder(input_, audioIndex, &audio_);
                error != 0) {
                return error;
            }
            if (const std::uint32_t error = setUpSound(); error != 0) {
                return error;
            }
        }
    }
    return 0;
}

std::uint32_t Playback::setUpSound() {
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, WaveOutQueue::kChannels);
    AVChannelLayout inLayout;
    if (audio_.context->ch_layout.nb_channels > 0) {
        av_channel_layout_copy(&inLayout, &audio_.context->ch_layout);
    } else {
        // A decoder that reports no channels is treated as stereo.
        av_channel_layout_default(&inLayout, 2);
    }
    int rc = swr_alloc_set_opts2(&resampler_, &outLayout, AV_SAMPLE_FMT_S16,
                                 WaveOutQueue::kSampleRate, &inLayout, audio_.context->sample_fmt,
                                 audio_.context->sample_rate, 0, nullptr);
    // The resampler keeps its own copies of the layouts, so both can be released before the result
    // is looked at.
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || resampler_ == nullptr) {
        return mapAvError(rc, code::kOutOfMemory);
    }
    if ((rc = swr_init(resampler_)) < 0) {
        return mapAvError(rc, code::kInvalidData);
    }
    if (!wave_.open()) {
        return code::kOpenFailed;
    }
    return 0;
}

// Scales frame_ to width_ x height_ in the camera's format. The scaler is built anew for each
// frame from the frame's own size and pixel format, so a stream that changes either midway still
// gives pictures of the fixed output size.
std::uint32_t Playback::scaleFrameForCamera() {
    SwsContext* scaler = sws_getContext(
        frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format), width_, height_,
        yuy2_ ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_NV12, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler == nullptr) {
        return code::kNotEnoughMemory;
    }
    const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
    // YUY2 takes 2 bytes per pixel, NV12 one and a half. For 1280x720 that is 1843200 or 1382400
    // bytes, and in NV12 the chroma plane starts at byte 921600.
    scaled_.resize(yuy2_ ? pixels * 2 : pixels * 3 / 2);
    std::uint8_t* planes[4] = {scaled_.data(), yuy2_ ? nullptr : scaled_.data() + pixels, nullptr,
                               nullptr};
    int strides[4] = {yuy2_ ? width_ * 2 : width_, yuy2_ ? 0 : width_, 0, 0};
    const int rows =
        sws_scale(scaler, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
    sws_freeContext(scaler);
    return rows > 0 ? 0 : code::kInvalidData;
}

// Waits until the frame is due, then scales and sends it. A late frame is not dropped but sent at
// once, so playback catches up after a slow stretch.
std::uint32_t Playback::presentVideoFrame() {
    const AVStream* stream = input_->streams[video_.streamIndex];
    std::int64_t ptsMs = AV_NOPTS_VALUE;
    if (frame_->best_effort_timestamp != AV_NOPTS_VALUE) {
        ptsMs = av_rescale_q(frame_->best_effort_timestamp, stream->time_base, AVRational{1, 1000});
    }
    if (ptsMs == AV_NOPTS_VALUE) {
        // Without a timestamp the time comes from the frame number: at 30000/1001 frames per
        // second, frame 30 gets 30 * 1000 * 1001 / 30000 = 1001 ms. With no known rate each frame
        // counts 33 ms.
        const AVRational rate = av_guess_frame_rate(input_, const_cast<AVStream*>(stream), frame_);
        if (rate.num > 0 && rate.den > 0) {
            ptsMs = static_cast<std::int64_t>(
                std::llround(static_cast<double>(framesSent_) * 1000.0 * rate.den / rate.num));
        } else {
            ptsMs = static_cast<std::int64_t>(framesSent_ * 33);
        }
    }
    if (!firstPtsSet_) {
        firstPtsSet_ = true;
        firstPtsMs_ = ptsMs;
    }
    // The first frame's timestamp is the zero point: if a file starts at 5000 ms, its frame at
    // 5040 ms is due 40 ms after startTick_. A timestamp before the first one counts as offset 0,
    // which also keeps the unsigned sum from wrapping.
    const std::int64_t offset = ptsMs - firstPtsMs_;
    const std::uint64_t due = startTick_ + static_cast<std::uint64_t>(offset > 0 ? offset : 0);
    // Sleeps in slices of at most 10 ms and reads the clock again after each, stopping when 1 ms
    // or less is left. The condition is checked before the subtraction, so due - now cannot wrap
    // below zero.
    for (std::uint64_t now = tickMs(); now + 1 < due; now = tickMs()) {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min<std::uint64_t>(due - now, 10)));
    }
    if (const std::uint32_t error = scaleFrameForCamera(); error != 0) {
        return error;
    }
    // The send functions take the writer mutex themselves; the wait and the scaling above run
    // without it, so other exports can get in between frames.
    const std::uint32_t result = yuy2_ ? sendFrameYuy2(scaled_.data(), width_, height_, width_ * 2)
                                       : sendFrameNv12(scaled_.data(), width_, height_, width_);
    ++framesSent_;
    if (result == 0) {
        ++framesPresented_;
    }
    return result;
}

// Resamples frame_ and queues the result. The resampler may hold samples back from one call to the
// next, so the output count varies between frames.
std::uint32_t Playback::playAudioFrame() {
    const std::int64_t delay = swr_get_delay(resampler_, audio_.context->sample_rate);
    // Upper bound of what swr_convert() can deliver, counting the samples still held inside. 1024
    // samples at 44100 Hz with no delay give 1114.6 at 48000 Hz, rounded up to 1115, or 4460 bytes
    // at 4 bytes per stereo sample.
    const std::int64_t outSamples =
        av_rescale_rnd(delay + frame_->nb_samples, WaveOutQueue::kSampleRate,
                       audio_.context->sample_rate, AV_ROUND_UP);
    if (outSamples < 1) {
        return 0;
    }
    pcm_.assign(static_cast<std::size_t>(outSamples) * 4, 0);
    std::uint8_t* out[1] = {pcm_.data()};
    const int got =
        swr_convert(resampler_, out, static_cast<int>(outSamples),
                    const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
    if (got < 0) {
        return mapAvError(got, code::kInvalidData);
    }
    // Nothing came out yet: the resampler kept the input for a later call.
    if (got == 0) {
        return 0;
    }
    const std::uint32_t error = wave_.queue(pcm_.data(), static_cast<std::size_t>(got) * 4);
    // 87 has the value of kInvalidParameter, which run() returns for a bad path argument, so a
    // buffer refused by the queue is reported as bad data instead.
    return error == 87 ? code::kInvalidData : error;
}

// Takes out all frames the decoder has ready, as one packet may yield none or several. EAGAIN
// (more input needed) and end of stream are both the normal way out.
std::uint32_t Playback::receiveVideoFrames() {
    while (true) {
        const int rc = avcodec_receive_frame(video_.context, frame_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return 0;
        }
        if (rc < 0) {
            return mapAvError(rc, code::kInvalidData);
        }
        const std::uint32_t error = presentVideoFrame();
        // The reference is dropped before the error check, so frame_ is empty on both ways out and
        // can serve the audio decoder next.
        av_frame_unref(frame_);
        if (error != 0) {
            return error;
        }
    }
}

std::uint32_t Playback::receiveAudioFrames() {
    while (true) {
        const int rc = avcodec_receive_frame(audio_.context, frame_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return 0;
        }
        if (rc < 0) {
            return mapAvError(rc, code::kInvalidData);
        }
        const std::uint32_t error = playAudioFrame();
        av_frame_unref(frame_);
        if (error != 0) {
            return error;
        }
    }
}

std::uint32_t Playback::run(const char16_t* pathArgument) {
    if (pathArgument == nullptr) {
        return code::kInvalidParameter;
    }
    const std::u16string cleaned = cleanPathArgument(pathArgument);
    if (cleaned.empty()) {
        return code::kInvalidParameter;
    }
    std::string fullPath;
    if (!resolveFullPath(cleaned, &fullPath)) {
        return code::kBadPathname;
    }
    std::error_code ec;
    if (!std::filesystem::exists(fullPath, ec)) {
        return code::kFileNotFound;
    }
    {
        // The lock must end with this block: writerMutex() is not recursive, and setOutputFormat()
        // and the send functions below lock it again.
        std::lock_guard<std::mutex> lock(writerMutex());
        if (const std::uint32_t error = openWriterLocked(); error != 0) {
            return error;
        }
        // The format is read once and kept for the whole file; setOutputFormat() below gets the
        // same preference back along with the new size.
        yuy2_ = CameraSections::writerSide().memory()->load(CameraHeaderField::Nv12Primary) == 0;
    }
    if (const std::uint32_t error = openInput(fullPath); error != 0) {
        return error;
    }
    // Both output formats share chroma between two columns and NV12 also between two rows, so odd
    // sides are cut to even ones: 1279 becomes 1278. A side of 1 becomes 0 and is refused below.
    width_ = video_.context->width & ~1;
    height_ = video_.context->height & ~1;
    if (width_ <= 0 || width_ > kMaxSide || height_ <= 0 || height_ > kMaxSide) {
        return code::kInvalidData;
    }
    if (const std::uint32_t error = setOutputFormat(width_, height_, yuy2_ ? 0 : 1); error != 0) {
        return error;
    }
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (packet_ == nullptr || frame_ == nullptr) {
        return code::kOutOfMemory;
    }
    // Taken after all opening work, so the time spent there does not make the first frames late.
    startTick_ = tickMs();
    while (true) {
        const int rc = av_read_frame(input_, packet_);
        if (rc == AVERROR_EOF) {
            break;
        }
        if (rc < 0) {
            return mapAvError(rc, code::kReadFault);
        }
        std::uint32_t error = 0;
        if (packet_->stream_index == video_.streamIndex) {
            // The decoder is emptied after each packet, which leaves it room for the next one.
            // Packets of streams that are not being played match neither branch and are just
            // released.
            const int sent = avcodec_send_packet(video_.context, packet_);
            error = sent < 0 && sent != AVERROR(EAGAIN) ? mapAvError(sent, code::kInvalidData)
                                                        : receiveVideoFrames();
        } else if (audio_.context != nullptr && packet_->stream_index == audio_.streamIndex) {
            const int sent = avcodec_send_packet(audio_.context, packet_);
            error = sent < 0 && sent != AVERROR(EAGAIN) ? mapAvError(sent, code::kInvalidData)
                                                        : receiveAudioFrames();
        }
        // av_read_frame() hands out a new reference each time, so the old one is released here,
        // before the error return.
        av_packet_unref(packet_);
        if (error != 0) {
            return error;
        }
    }
    // A null packet puts the decoder into drain mode. Without it the last frames, which the
    // decoder may hold back for reordering, would be lost.
    avcodec_send_packet(video_.context, nullptr);
    if (const std::uint32_t error = receiveVideoFrames(); error != 0) {
        return error;
    }
    if (audio_.context != nullptr) {
        avcodec_send_packet(audio_.context, nullptr);
        if (const std::uint32_t error = receiveAudioFrames(); error != 0) {
            return error;
        }
        // A device that stopped taking sound has not played the file.
        if (!wave_.drain()) {
            return code::kWriteFault;
        }
    }
    // Send errors have returned by now, so zero means that no picture was decoded at all. With
    // sound the same case counts as success.
    if (!withSound_ && framesPresented_ == 0) {
        return code::kInvalidData;
    }
    return 0;
}

// The inner block destroys the Playback first, and the last error is written after that. The
// writer functions called during playback set it too, so the final result has to be stored once
// more at the end.
std::uint32_t play(const char16_t* path, bool withSound) {
    platform::setLastError(0);
    std::uint32_t result = 0;
    {
        Playback playback(withSound);
        result = playback.run(path);
    }
    platform::setLastError(result);
    return result;
}

}  // namespace

std::uint32_t getMultiMediaToCamera(const char16_t* path) {
    return play(path, true);
}

// Takes the same path as a film, with the audio stream left unopened. It accepts a file with many
// frames as well and paces them alike.
std::uint32_t getImageToCamera(const char16_t* path) {
    return play(path, false);
}

}  // namespace vcam
