/*
 * Makes numbered test video in memory and offers the means to check it. makeStream() draws each
 * picture with makeI420Picture(), sends it to the chosen FFmpeg encoder and gathers the packets as
 * access units; only after the encoder is flushed does it work out the timestamps and, for H.264,
 * pick the parameter sets out of the first unit with splitNalUnits(). decodeToNv12() and
 * writeElementaryStream() take the finished stream. Making and decoding report failure by an empty
 * result, not by an exception.
 */
#include "media/tests/support/TestStreamMaker.h"

#include "media/tests/support/FrameIndexPattern.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <cstdio>
#include <cstring>

namespace media::testing {

std::vector<std::uint8_t> makeI420Picture(int width, int height, int index) {
    // One full-size luma plane and two quarter-size chroma planes, so width and height should be
    // even. At 320x240 that is 115200 bytes, with U at 76800 and V at 96000.
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(width) * height * 3 / 2);
    std::uint8_t* y = picture.data();
    std::uint8_t* u = y + static_cast<std::size_t>(width) * height;
    std::uint8_t* v = u + static_cast<std::size_t>(width) * height / 4;
    // Smooth moving gradients with a sharp moving bar: enough detail for a
    // meaningful quality check, cheap to encode.
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // Lies between 40 and 230 (40 + 127 + 63), so the cast to a byte loses nothing. Each
            // index shifts the pattern by two rows and the bar by four columns to the left.
            int value = 40 + ((r + index * 2) % 128) + ((c * 64) / width);
            if (((c + index * 4) % width) < width / 16) {
                value = 220;
            }
            y[r * width + c] = static_cast<std::uint8_t>(value);
        }
    }
    for (int r = 0; r < height / 2; ++r) {
        for (int c = 0; c < width / 2; ++c) {
            // Chroma does not depend on the index: only luma changes from picture to picture.
            u[r * (width / 2) + c] = static_cast<std::uint8_t>(90 + (c * 80) / (width / 2));
            v[r * (width / 2) + c] = static_cast<std::uint8_t>(160 - (r * 60) / (height / 2));
        }
    }
    // Painted last, so that the gradient and the bar cannot overwrite it.
    paintFrameIndex(y, width, height, width, index);
    return picture;
}

std::vector<std::vector<std::uint8_t>> splitNalUnits(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::size_t> starts;
    const std::size_t n = bytes.size();
    // Written as i + 3 <= n because n - 3 would wrap around for inputs under three bytes.
    for (std::size_t i = 0; i + 3 <= n; ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1) {
            std::size_t start = i;
            // A zero just before 00 00 01 is taken as part of a four-byte start code. For 00 00 00
            // 01 67 00 00 01 68 the starts are 0 and 5, giving units of five and four bytes. Bytes
            // before the first start code are left out.
            if (i > 0 && bytes[i - 1] == 0) {
                start = i - 1;
            }
            starts.push_back(start);
            i += 2;
        }
    }
    std::vector<std::vector<std::uint8_t>> units;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : n;
        units.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                           bytes.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return units;
}

namespace {

int nalTypeH264(const std::vector<std::uint8_t>& nal) {
    // A 1 in the third byte means a three-byte start code, otherwise four are assumed. The type is
    // the low five bits of the byte after it: 0x67 gives 7.
    const std::size_t offset = (nal.size() > 3 && nal[2] == 1) ? 3 : 4;
    return nal.size() > offset ? (nal[offset] & 0x1f) : -1;
}

std::vector<std::uint8_t> withFourByteStartCode(const std::vector<std::uint8_t>& nal) {
    if (nal.size() > 3 && nal[2] == 1) {
        std::vector<std::uint8_t> out{0};
        out.insert(out.end(), nal.begin(), nal.end());
        return out;
    }
    return nal;
}

// Takes packets until the encoder wants more input or is fully flushed. The packet's pts is the
// frame index, because makeStream() sets the frame's pts to it; ptsUs is filled in later.
void collect(AVCodecContext* context, EncodedStream& stream, AVPacket* packet) {
    while (avcodec_receive_packet(context, packet) == 0) {
        AccessUnit unit;
        unit.bytes.assign(packet->data, packet->data + packet->size);
        unit.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        unit.index = static_cast<int>(packet->pts);
        stream.units.push_back(std::move(unit));
        av_packet_unref(packet);
    }
}

}  // namespace

EncodedStream makeStream(const StreamRecipe& recipe) {
    EncodedStream stream;
    stream.encoder = recipe.encoder;
    stream.width = recipe.width;
    stream.height = recipe.height;
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name(recipe.encoder.c_str());
    if (codec == nullptr) {
        return stream;
    }
    stream.codecId = codec->id;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (context == nullptr || frame == nullptr || packet == nullptr) {
        // FFmpeg's free functions accept null pointers, so it does not matter which allocation
        // failed.
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
        return stream;
    }
    context->width = recipe.width;
    context->height = recipe.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, which lets the frame index serve as pts.
    context->time_base = AVRational{1, recipe.fps};
    context->framerate = AVRational{recipe.fps, 1};
    context->gop_size = recipe.gop;
    // Without B-frames decode order equals display order, so units come out in index order.
    context->max_b_frames = 0;
    context->thread_count = 1;
    if (recipe.slices > 0) {
        context->slices = recipe.slices;
    }
    if (recipe.bitrateKbps > 0) {
        context->bit_rate = static_cast<std::int64_t>(recipe.bitrateKbps) * 1000;
    }
    av_opt_set(context->priv_data, "preset", "ultrafast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    if (recipe.bitrateKbps == 0) {
        av_opt_set(context->priv_data, "crf", "18", 0);
    }
    if (recipe.encoder == "libx265") {
        const std::string gop = std::to_string(recipe.gop);
        // Equal keyint and min-keyint with scene cuts off keep key frames at the recipe's
        // interval; repeat-headers puts the parameter sets before each of them.
        std::string params =
            "log-level=error:repeat-headers=1:keyint=" + gop + ":min-keyint=" + gop + ":scenecut=0";
        if (recipe.slices > 0) {
            params += ":slices=" + std::to_string(recipe.slices);
        }
        av_opt_set(context->priv_data, "x265-params", params.c_str(), 0);
    } else {
        av_opt_set(context->priv_data, "x264-params", "scenecut=0", 0);
    }
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
        return stream;
    }
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = recipe.width;
    frame->height = recipe.height;
    // Needs the format and size set above to choose the plane layout.
    av_frame_get_buffer(frame, 0);
    for (int i = 0; i < recipe.frames; ++i) {
        const int index = recipe.firstIndex + i;
        const auto picture = makeI420Picture(recipe.width, recipe.height, index);
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame one of its own before it is overwritten.
        av_frame_make_writable(frame);
        const std::uint8_t* src = picture.data();
        for (int plane = 0; plane < 3; ++plane) {
            const int w = plane == 0 ? recipe.width : recipe.width / 2;
            const int h = plane == 0 ? recipe.height : recipe.height / 2;
            // Copied row by row because linesize can be larger than the picture width.
            for (int r = 0; r < h; ++r) {
                std::memcpy(frame->data[plane] + r * frame->linesize[plane], src + r * w,
                            static_cast<std::size_t>(w));
            }
            src += static_cast<std::size_t>(w) * h;
        }
        frame->pts = index;
        avcodec_send_frame(context, frame);
        collect(context, stream, packet);
    }
    // A null frame flushes the encoder, so pictures it still holds are collected too.
    avcodec_send_frame(context, nullptr);
    collect(context, stream, packet);
    for (auto& unit : stream.units) {
        // Multiplied before dividing to keep precision: at 30 fps index 1 gives 33333 and index 30
        // gives 1000000.
        unit.ptsUs = static_cast<std::int64_t>(unit.index) * 1000000 / recipe.fps;
    }
    if (codec->id == AV_CODEC_ID_H264 && !stream.units.empty()) {
        for (const auto& nal : splitNalUnits(stream.units.front().bytes)) {
            // Type 7 is the SPS and type 8 the PPS; the empty checks keep the first of each.
            if (nalTypeH264(nal) == 7 && stream.sps.empty()) {
                stream.sps = withFourByteStartCode(nal);
            } else if (nalTypeH264(nal) == 8 && stream.pps.empty()) {
                stream.pps = withFourByteStartCode(nal);
            }
        }
    }
    avcodec_free_context(&context);
    av_frame_free(&frame);
    av_packet_free(&packet);
    return stream;
}

namespace {

void appendNv12(const AVFrame* frame, std::vector<std::vector<std::uint8_t>>& out) {
    const int w = frame->width;
    const int h = frame->height;
    std::vector<std::uint8_t> nv12(static_cast<std::size_t>(w) * h * 3 / 2);
    for (int y = 0; y < h; ++y) {
        std::memcpy(nv12.data() + static_cast<std::size_t>(y) * w,
                    frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0],
                    static_cast<std::size_t>(w));
    }
    std::uint8_t* chroma = nv12.data() + static_cast<std::size_t>(w) * h;
    for (int y = 0; y < h / 2; ++y) {
        const std::uint8_t* u =
            frame->data[1] + static_cast<std::ptrdiff_t>(y) * frame->linesize[1];
        const std::uint8_t* v =
            frame->data[2] + static_cast<std::ptrdiff_t>(y) * frame->linesize[2];
        for (int x = 0; x < w / 2; ++x) {
            // Each U/V pair takes two bytes, so a chroma row is as long as a luma row: at width
            // 320, y = 1 and x = 2 write U at 324 and V at 325.
            chroma[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x) * 2] = u[x];
            chroma[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x) * 2 + 1] = v[x];
        }
    }
    out.push_back(std::move(nv12));
}

}  // namespace

std::vector<std::vector<std::uint8_t>> decodeToNv12(const EncodedStream& stream) {
    std::vector<std::vector<std::uint8_t>> out;
    const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(stream.codecId));
    AVCodecContext* context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool ok = context != nullptr && packet != nullptr && frame != nullptr;
    if (ok) {
        context->thread_count = 1;
        ok = avcodec_open2(context, codec, nullptr) == 0;
    }
    auto drain = [&] {
        while (avcodec_receive_frame(context, frame) == 0) {
            // Pictures in other pixel formats are left out of the result.
            if (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) {
                appendNv12(frame, out);
            }
            av_frame_unref(frame);
        }
    };
    for (std::size_t i = 0; ok && i < stream.units.size(); ++i) {
        const auto& bytes = stream.units[i].bytes;
        // av_new_packet adds the zeroed padding that decoders may read past the data, which the
        // unit's own vector does not have.
        ok = av_new_packet(packet, static_cast<int>(bytes.size())) == 0;
        if (ok) {
            std::memcpy(packet->data, bytes.data(), bytes.size());
            ok = avcodec_send_packet(context, packet) == 0;
            av_packet_unref(packet);
            // Emptied after each packet, so that waiting pictures do not make the decoder refuse
            // the next one.
            drain();
        }
    }
    if (ok) {
        avcodec_send_packet(context, nullptr);
        drain();
    } else {
        // Drops pictures decoded before the failure, so a partial result is not taken for a whole
        // one.
        out.clear();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return out;
}

bool writeElementaryStream(const EncodedStream& stream, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = true;
    for (const auto& unit : stream.units) {
        ok = ok && std::fwrite(unit.bytes.data(), 1, unit.bytes.size(), file) == unit.bytes.size();
    }
    // fclose comes first so that the file is closed even after a failed write; it also reports
    // errors from flushing buffered data.
    return std::fclose(file) == 0 && ok;
}

}  // namespace media::testing
