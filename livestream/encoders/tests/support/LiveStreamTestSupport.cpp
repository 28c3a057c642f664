/*
 * Helpers for the live stream tests: they build YUV pictures, decode H.264 units and media files
 * back into comparable samples, run outside programs and own a temporary folder. Pictures made by
 * makePicture carry an index in their pixels, and the decoders read it back through toPicture, so
 * a test can tell which picture came through. The video decoders share receiveAll, which is called
 * after each packet and once more after the final flush. Decoding errors are gathered in an
 * optional flag that is set but never cleared here.
 */
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>

#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/TestStreamMaker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace livestream::testing {

namespace {

// Gives a frame with its own buffers, or null when they cannot be allocated. Range and colour
// space are only labels on the frame; no pixel depends on them here.
FramePtr allocatePicture(int width, int height, AVPixelFormat format, AVColorRange range,
                         AVColorSpace colorspace) {
    FramePtr frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    frame->color_range = range;
    frame->colorspace = colorspace;
    // Format, width and height must be set by now, as FFmpeg works out the plane sizes from them.
    if (av_frame_get_buffer(frame.get(), 32) < 0) {
        return nullptr;
    }
    return frame;
}

// Copies a decoded frame into tightly packed planes, so the result stays valid after the frame is
// reused. Reads three planes of 8-bit samples with chroma halved both ways.
DecodedPicture toPicture(const AVFrame& frame) {
    DecodedPicture picture;
    picture.width = frame.width;
    picture.height = frame.height;
    picture.pts = frame.best_effort_timestamp;
    const std::size_t luma = static_cast<std::size_t>(frame.width) * frame.height;
    // Luma plus two quarter-size chroma planes: 1280x720 gives 921,600 * 3 / 2 = 1,382,400 bytes.
    picture.planes.resize(luma * 3 / 2);
    std::uint8_t* out = picture.planes.data();
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane == 0 ? frame.width : frame.width / 2;
        const int h = plane == 0 ? frame.height : frame.height / 2;
        for (int row = 0; row < h; ++row) {
            // Copied row by row because linesize may be larger than the visible width.
            std::memcpy(
                out, frame.data[plane] + static_cast<std::ptrdiff_t>(row) * frame.linesize[plane],
                static_cast<std::size_t>(w));
            out += w;
        }
    }
    // Read from the packed copy, so the stride is simply the width.
    picture.index = media::testing::readFrameIndex(picture.planes.data(), frame.width, frame.height,
                                                   frame.width);
    return picture;
}

// Takes all pictures that are ready. EAGAIN (more input needed) and EOF (drained) are normal ends;
// other failures set the flag, if there is one.
void receiveAll(AVCodecContext* codec, AVFrame* frame, std::vector<DecodedPicture>& out,
                bool* errors) {
    for (;;) {
        const int result = avcodec_receive_frame(codec, frame);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return;
        }
        if (result < 0) {
            if (errors != nullptr) {
                *errors = true;
            }
            return;
        }
        // A damaged picture can still be delivered with success. It is flagged but kept, so
        // picture counts stay meaningful.
        if (frame->decode_error_flags != 0 && errors != nullptr) {
            *errors = true;
        }
        out.push_back(toPicture(*frame));
        av_frame_unref(frame);
    }
}

}  // namespace

// The pattern's I420 bytes are copied unchanged whatever format, range or colour space is given;
// nothing is converted, so the format has to be one with three 8-bit 4:2:0 planes.
FramePtr makePicture(int width, int height, int index, AVPixelFormat format, AVColorRange range,
                     AVColorSpace colorspace) {
    FramePtr frame = allocatePicture(width, height, format, range, colorspace);
    const std::vector<std::uint8_t> picture = media::testing::makeI420Picture(width, height, index);
    const std::uint8_t* source = picture.data();
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane == 0 ? width : width / 2;
        const int h = plane == 0 ? height : height / 2;
        for (int row = 0; row < h; ++row) {
            std::memcpy(
                frame->data[plane] + static_cast<std::ptrdiff_t>(row) * frame->linesize[plane],
                source, static_cast<std::size_t>(w));
            // The pattern is packed and moves on by the visible width, while the frame's rows are
            // linesize apart.
            source += w;
        }
    }
    return frame;
}

FramePtr makeFlatPicture(int width, int height, AVPixelFormat format, std::uint8_t y,
                         std::uint8_t u, std::uint8_t v, AVColorRange range) {
    FramePtr frame = allocatePicture(width, height, format, range, AVCOL_SPC_UNSPECIFIED);
    const std::uint8_t values[3] = {y, u, v};
    for (int plane = 0; plane < 3; ++plane) {
        const int h = plane == 0 ? height : height / 2;
        // Fills whole rows including their padding, so one call per plane is enough.
        std::memset(frame->data[plane], values[plane],
                    static_cast<std::size_t>(frame->linesize[plane]) * h);
    }
    return frame;
}

// Decodes access units without a container; the parameter sets come in as extradata. Pictures are
// returned in the order the decoder outputs them.
std::vector<DecodedPicture> decodeH264(const std::vector<std::uint8_t>& extradata,
                                       const std::vector<std::vector<std::uint8_t>>& units,
                                       bool* decodeErrors) {
    std::vector<DecodedPicture> pictures;
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    // The codec context frees this buffer itself, so it must come from FFmpeg's allocator, and the
    // zeroed padding is needed because parsers may read past the end.
    codec->extradata =
        static_cast<std::uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(codec->extradata, extradata.data(), extradata.size());
    codec->extradata_size = static_cast<int>(extradata.size());
    // Makes the decoder report detected errors as failures instead of quietly hiding them. Set
    // before opening.
    codec->err_recognition = AV_EF_EXPLODE;
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::int64_t order = 0;
    for (const auto& unit : units) {
        av_new_packet(packet, static_cast<int>(unit.size()));
        std::memcpy(packet->data, unit.data(), unit.size());
        // The timestamp is the unit's position in the input, so a picture's pts tells which unit
        // it came from.
        packet->pts = order++;
        if (avcodec_send_packet(codec, packet) < 0 && decodeErrors != nullptr) {
            *decodeErrors = true;
        }
        av_packet_unref(packet);
        receiveAll(codec, frame, pictures, decodeErrors);
    }
    // Flushes out pictures the decoder holds back for reordering; without it the last ones could
    // be missing.
    avcodec_send_packet(codec, nullptr);
    receiveAll(codec, frame, pictures, decodeErrors);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    return pictures;
}

// A file that cannot be opened sets the error flag, while one without a video stream gives an
// empty list and leaves the flag alone.
std::vector<DecodedPicture> decodeVideoFile(const std::string& path, bool* decodeErrors) {
    std::vector<DecodedPicture> pictures;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
        if (decodeErrors != nullptr) {
            *decodeErrors = true;
        }
        return pictures;
    }
    avformat_find_stream_info(input, nullptr);
    const int stream = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
        avformat_close_input(&input);
        return pictures;
    }
    const AVCodecParameters* parameters = input->streams[stream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, parameters);
    codec->err_recognition = AV_EF_EXPLODE;
    // Tells the decoder the unit of the packet timestamps, which are the stream's own.
    codec->pkt_timebase = input->streams[stream]->time_base;
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(input, packet) >= 0) {
        // Packets of other streams are not decoded, but they are still released below, as
        // av_read_frame gives out a new reference each time.
        if (packet->stream_index == stream && avcodec_send_packet(codec, packet) < 0 &&
            decodeErrors != nullptr) {
            *decodeErrors = true;
        }
        av_packet_unref(packet);
        receiveAll(codec, frame, pictures, decodeErrors);
    }
    avcodec_send_packet(codec, nullptr);
    receiveAll(codec, frame, pictures, decodeErrors);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&input);
    return pictures;
}

// Returns two interleaved values per frame whatever the file's channel count, which is reported
// separately. Rate and channels are written only once a frame has been decoded, so the caller
// should set them beforehand.
std::vector<std::int16_t> decodeAudioFile(const std::string& path, int* rate, int* channels) {
    std::vector<std::int16_t> samples;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
        return samples;
    }
    avformat_find_stream_info(input, nullptr);
    const int stream = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) {
        avformat_close_input(&input);
        return samples;
    }
    const AVCodec* decoder = avcodec_find_decoder(input->streams[stream]->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, input->streams[stream]->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto receive = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            *rate = frame->sample_rate;
            *channels = frame->ch_layout.nb_channels;
            const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format));
            for (int i = 0; i < frame->nb_samples; ++i) {
                for (int c = 0; c < 2; ++c) {
                    // Mono has only channel 0, and min(1, 0) uses it for the right side too. With
                    // more than two channels the first two are taken.
                    const int channel = std::min(c, frame->ch_layout.nb_channels - 1);
                    float value = 0.0f;
                    if (frame->format == AV_SAMPLE_FMT_FLTP || frame->format == AV_SAMPLE_FMT_FLT) {
                        // Planar sound has one array per channel. Interleaved sound has a single
                        // one, where the right sample of stereo frame 10 is at 10 * 2 + 1 = 21.
                        value =
                            planar
                                ? reinterpret_cast<const float*>(frame->extended_data[channel])[i]
                                : reinterpret_cast<const float*>(
                                      frame->data[0])[i * frame->ch_layout.nb_channels + channel];
                    }
                    // Decoded floats can go beyond 1.0. A value of 1.2 would scale to about 39,320
                    // and is held at 32,767, as it does not fit into 16 bits.
                    samples.push_back(static_cast<std::int16_t>(
                        std::max(-32768.0f, std::min(32767.0f, value * 32767.0f))));
                }
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == stream) {
            avcodec_send_packet(codec, packet);
            receive();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(codec, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&input);
    return samples;
}

// True only if the program started, ended in time, did not crash and returned 0. Output is handed
// over on failure as well, with the error stream mixed in, so a test can print it.
bool runProgram(const QString& program, const QStringList& arguments, QByteArray* output,
                int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(timeoutMs);
    if (output != nullptr) {
        *output = process.readAll();
    }
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Standard output is read alone here, so messages on the error stream cannot spoil the JSON. A
// timeout after two minutes, a nonzero exit code or unreadable JSON gives an empty object.
QJsonObject ffprobe(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("ffprobe"), QStringList{"-v", "error", "-of", "json"} + arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "livestream-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer. On
    // failure path_ stays empty.
    if (char* made = mkdtemp(pattern.data())) {
        path_ = made;
    }
}

TempFolder::~TempFolder() {
    if (!path_.empty()) {
        // The overload with an error code reports a failed removal without throwing, which matters
        // because an exception leaving a destructor ends the process.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

}  // namespace livestream::testing
