/*
 * Runs a reader thread that opens a file or URL with FFmpeg, decodes its first audio stream,
 * converts each frame to 16-bit stereo at 48000 Hz and pushes it into a ring. start() launches the
 * thread and polls the shared atomics until run() reports either running or a non-zero result.
 * From then on the ring's fill level paces the reading, and the end of the file leads to a drain,
 * a flush and a seek back to the start. stop() raises stopFlag, which the read loop and FFmpeg's
 * blocking calls both poll, and joins the thread.
 */
#include "vmic/sources/MediaFileWorker.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <vector>

#include <pthread.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/base/Win32Error.h"

namespace vmic {

namespace {

// The FFmpeg free functions null the pointer whose address they get; here that is the deleter's
// own copy, which is enough for unique_ptr.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwrFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// Only a missing file and a denied access keep their own code; every other open error becomes
// kFail.
HResult openError(int averror) {
    if (averror == AVERROR(ENOENT)) {
        return fromWin32(platform::win32::kFileNotFound);
    }
    if (averror == AVERROR(EACCES)) {
        return kAccessDenied;
    }
    return kFail;
}

}  // namespace

bool MediaFileWorker::start(const std::string& utf8Path, SourceRing* ring) {
    // The old thread must be joined first: assigning to a std::thread that is still joinable ends
    // the process, and clearing stopFlag below would let the old run carry on.
    stop();
    control_.lastResult.store(0);
    if (utf8Path.empty() || ring == nullptr) {
        control_.lastResult.store(kInvalidArg);
        return false;
    }
    control_.ring = ring;
    control_.stopFlag.store(false);
    try {
        control_.thread = std::thread([this, utf8Path] { run(utf8Path); });
    } catch (...) {
        control_.ring = nullptr;
        control_.lastResult.store(kThreadFailed);
        return false;
    }
    // Polls up to 500 times 2 ms, about 1 s. A failure ends the wait early because run() stores a
    // non-zero result.
    for (int i = 0; i < 500; ++i) {
        if (control_.running.load() || control_.lastResult.load() != 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return control_.running.load();
}

void MediaFileWorker::stop() {
    control_.stopAndJoin();
}

void MediaFileWorker::run(std::string path) {
    pthread_setname_np(pthread_self(), "mic-media");
    SourceRing* ring = control_.ring;
    // The result is stored before running is cleared, so whoever sees the worker stopped already
    // finds the reason.
    auto fail = [&](HResult hr) {
        control_.lastResult.store(hr);
        control_.running.store(false);
    };

    // The path may be a URL: a stop request interrupts a stalled open or
    // read instead of leaving stop() waiting on the network.
    AVFormatContext* rawFormat = avformat_alloc_context();
    if (rawFormat == nullptr) {
        fail(kOutOfMemory);
        return;
    }
    rawFormat->interrupt_callback.callback = [](void* flag) {
        return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
    };
    rawFormat->interrupt_callback.opaque = &control_.stopFlag;
    // On failure avformat_open_input frees the context it was given, so the unique_ptr takes
    // ownership only after success.
    if (const int rc = avformat_open_input(&rawFormat, path.c_str(), nullptr, nullptr); rc < 0) {
        fail(openError(rc));
        return;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        fail(kFail);
        return;
    }
    int streamIndex = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            streamIndex = static_cast<int>(i);
            break;
        }
    }
    if (streamIndex < 0) {
        fail(kNoAudioStream);
        return;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard =
            static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    AVStream* stream = format->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        fail(kUnsupportedFormat);
        return;
    }
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        fail(kUnsupportedFormat);
        return;
    }
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame) {
        fail(kOutOfMemory);
        return;
    }
    std::unique_ptr<SwrContext, SwrFreer> converter;
    AVChannelLayout converterLayout{};
    int converterRate = 0;
    int converterFormat = -1;
    std::vector<std::uint8_t> pcm;

    // start() can return true from here on, before any audio has been decoded.
    control_.running.store(true);

    // Converts one decoded frame and pushes it; false on a conversion failure.
    auto pushFrame = [&](AVFrame* decoded) -> bool {
        // The converter is built from the first decoded frame and rebuilt when the rate, sample
        // format or layout changes in mid-stream; samples the old one still held are dropped with
        // it.
        if (!converter || converterRate != decoded->sample_rate ||
            converterFormat != decoded->format ||
            av_channel_layout_compare(&converterLayout, &decoded->ch_layout) != 0) {
            SwrContext* raw = nullptr;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            AVChannelLayout inLayout{};
            if (decoded->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
                av_channel_layout_default(&inLayout, decoded->ch_layout.nb_channels);
            } else {
                av_channel_layout_copy(&inLayout, &decoded->ch_layout);
            }
            const int rc = swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, 48000, &inLayout,
                                               static_cast<AVSampleFormat>(decoded->format),
                                               decoded->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&inLayout);
            converter.reset(raw);
            if (rc < 0 || !converter || swr_init(converter.get()) < 0) {
                return false;
            }
            av_channel_layout_uninit(&converterLayout);
            // Keeps the frame's own layout, not the defaulted inLayout: the comparison above would
            // otherwise differ on each frame of unspecified order and rebuild the converter every
            // time.
            av_channel_layout_copy(&converterLayout, &decoded->ch_layout);
            converterRate = decoded->sample_rate;
            converterFormat = decoded->format;
        }
        // An upper bound that includes samples the resampler still holds. The buffer is sized from
        // it at 4 bytes per stereo frame, and produced then says how much of it is real.
        const int capacity = swr_get_out_samples(converter.get(), decoded->nb_samples);
        if (capacity <= 0) {
            return capacity == 0;
        }
        pcm.resize(static_cast<std::size_t>(capacity) * 4);
        std::uint8_t* out[1] = {pcm.data()};
        const int produced = swr_convert(converter.get(), out, capacity,
                                         const_cast<const std::uint8_t**>(decoded->extended_data),
                                         decoded->nb_samples);
        if (produced < 0) {
            return false;
        }
        ring->push(pcm.data(), static_cast<std::int64_t>(produced) * 4);
        return true;
    };

    HResult result = kOk;
    while (!control_.stopFlag.load()) {
        // At 192 bytes per ms, 49920 is 260 ms, and from there up nothing is read. From 28800 (150
        // ms) up each packet is followed by a 3 ms pause; below that reading runs without one.
        if (ring->fillBytes() >= kReadBelowBytes) {
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
            continue;
        }
        const int rc = av_read_frame(format.get(), packet.get());
        if (rc == AVERROR_EOF) {
            // Drain the decoder, then play the file again from its start.
            avcodec_send_packet(decoder.get(), nullptr);
            while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
                pushFrame(frame.get());
                av_frame_unref(frame.get());
            }
            // Draining leaves the decoder at its end of stream; only this flush lets it accept
            // packets again after the seek.
            avcodec_flush_buffers(decoder.get());
            // Stream -1 makes 0 a time in AV_TIME_BASE units. If that seek fails, the second one
            // accepts a position on either side of 0, and only when both fail does the loop end.
            if (av_seek_frame(format.get(), -1, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
                avformat_seek_file(format.get(), -1, INT64_MIN, 0, INT64_MAX, 0) < 0) {
                result = kFail;
                break;
            }
            continue;
        }
        if (rc < 0) {
            if (rc == AVERROR(EAGAIN)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            result = kFail;
            break;
        }
        // A packet the decoder rejects is skipped, so damaged data costs a gap rather than the
        // whole playback.
        if (packet->stream_index == streamIndex &&
            avcodec_send_packet(decoder.get(), packet.get()) == 0) {
            while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
                const bool ok = pushFrame(frame.get());
                av_frame_unref(frame.get());
                if (!ok) {
                    result = kFail;
                    break;
                }
            }
        }
        // The break after a failed push leaves only the frame loop, so the packet is still
        // released here before result ends the reading.
        av_packet_unref(packet.get());
        if (result != kOk) {
            break;
        }
        if (ring->fillBytes() >= kPauseAboveBytes) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }
    av_channel_layout_uninit(&converterLayout);
    if (result != kOk) {
        control_.lastResult.store(result);
    }
    control_.running.store(false);
}

}  // namespace vmic
