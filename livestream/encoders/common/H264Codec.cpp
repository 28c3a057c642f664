/*
 * Opens an H.264 encoder and prepares the pictures it is fed. openH264Encoder gives an open
 * context, allocateH264Input one frame of matching size, and copyPictureToInput refills that same
 * frame for each picture. The colour tags set on the context are repeated on the frame, so the two
 * agree. The caller owns both the context and the frame; a function that fails frees what it had
 * allocated.
 */
#include "livestream/encoders/common/H264Codec.h"

#include <cstring>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace livestream {

H264OpenResult openH264Encoder(const H264Settings& settings) {
    H264OpenResult result;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) {
        codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    }
    if (codec == nullptr) {
        result.error = H264OpenError::NoEncoder;
        return result;
    }
    // The name decides, not which lookup succeeded, since the default encoder can be libx264 as
    // well.
    result.isLibx264 = std::strcmp(codec->name, "libx264") == 0;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr) {
        result.error = H264OpenError::NoContext;
        return result;
    }
    context->codec_type = AVMEDIA_TYPE_VIDEO;
    context->codec_id = AV_CODEC_ID_H264;
    context->width = settings.width;
    context->height = settings.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = settings.timeBase;
    context->framerate = AVRational{30, 1};
    context->sample_aspect_ratio = AVRational{1, 1};
    context->bit_rate = settings.bitRate;
    context->rc_max_rate = settings.bitRate;
    context->rc_min_rate = settings.bitRate;
    context->rc_buffer_size = settings.bufferSize;
    context->rc_initial_buffer_occupancy = settings.initialBufferOccupancy;
    context->gop_size = settings.gopSize;
    // Equal minimum and maximum distances ask for evenly spaced key frames: a gopSize of 60 at 30
    // fps is one every two seconds.
    context->keyint_min = settings.gopSize;
    context->max_b_frames = settings.maxBFrames;
    context->profile = settings.profile;
    context->level = settings.level;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
    context->colorspace = AVCOL_SPC_BT709;
    context->color_range = AVCOL_RANGE_MPEG;
    context->chroma_sample_location = AVCHROMA_LOC_LEFT;
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    if (result.isLibx264) {
        for (const auto& [key, value] : settings.x264Options) {
            // av_dict_set copies both strings; a key listed twice keeps its later value.
            av_dict_set(&options, key.c_str(), value.c_str(), 0);
        }
    }
    const int opened = avcodec_open2(context, codec, &options);
    // avcodec_open2 leaves the entries it did not use in the dictionary, so it is freed before the
    // result is examined, on success and failure alike.
    av_dict_free(&options);
    if (opened < 0) {
        avcodec_free_context(&context);
        result.error = H264OpenError::OpenFailed;
        result.code = opened;
        return result;
    }
    result.codec = context;
    return result;
}

// Both failure paths write through `failure` directly, so it must not be null here, unlike in the
// codec pump.
AVFrame* allocateH264Input(int width, int height, CodecFailure* failure) {
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) {
        failure->code = AVERROR(ENOMEM);
        failure->step = "allocate H.264 input frame";
        return nullptr;
    }
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    frame->sample_aspect_ratio = AVRational{1, 1};
    // The buffer sizes are worked out from the format, width and height, so those must be set
    // before this call.
    if (const int result = av_frame_get_buffer(frame, 32); result < 0) {
        av_frame_free(&frame);
        failure->code = result;
        failure->step = "allocate H.264 input pixels";
        return nullptr;
    }
    return frame;
}

InputCopy copyPictureToInput(const PlanarPicture& picture, std::int64_t pts, AVFrame* input,
                             int* code) {
    const int width = picture.width;
    const int height = picture.height;
    // Sides must be even because the chroma planes have half the width and half the height; the
    // chroma line sizes are checked against that half width.
    if (input == nullptr || picture.bytes == nullptr || width < 1 || height < 1 || width % 2 != 0 ||
        height % 2 != 0 || picture.lineSize[0] < width || picture.lineSize[1] < width / 2 ||
        picture.lineSize[2] < width / 2 || input->width != width || input->height != height) {
        return InputCopy::Mismatch;
    }
    // Plane sizes count whole lines with their padding. For 1280x720 with line sizes 1280, 640 and
    // 640 that is 921,600 + 230,400 + 230,400 = 1,382,400 bytes, the least `size` accepted.
    const std::size_t lumaBytes = static_cast<std::size_t>(picture.lineSize[0]) * height;
    const std::size_t uBytes = static_cast<std::size_t>(height / 2) * picture.lineSize[1];
    const std::size_t vBytes = static_cast<std::size_t>(height / 2) * picture.lineSize[2];
    if (picture.size < lumaBytes + uBytes + vBytes) {
        return InputCopy::Mismatch;
    }
    // This can replace the frame's buffers with new ones, so the target pointers and line sizes
    // are read from `input` only afterwards.
    if (const int result = av_frame_make_writable(input); result < 0) {
        if (code != nullptr) {
            *code = result;
        }
        return InputCopy::NotWritable;
    }
    const std::uint8_t* planes[3] = {picture.bytes, picture.bytes + lumaBytes,
                                     picture.bytes + lumaBytes + uBytes};
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? height : height / 2;
        const int rowBytes = plane == 0 ? width : width / 2;
        const std::uint8_t* source = planes[plane];
        std::uint8_t* target = input->data[plane];
        // Source and target lines can have different padding, so each advances by its own line
        // size and only the visible bytes are copied.
        for (int row = 0; row < rows; ++row) {
            std::memcpy(target, source, static_cast<std::size_t>(rowBytes));
            source += picture.lineSize[plane];
            target += input->linesize[plane];
        }
    }
    // The value is stored unconverted, so it must count in the time base the codec was opened
    // with.
    input->pts = pts;
    input->color_range = AVCOL_RANGE_MPEG;
    input->color_primaries = AVCOL_PRI_BT709;
    input->color_trc = AVCOL_TRC_BT709;
    input->colorspace = AVCOL_SPC_BT709;
    input->chroma_location = AVCHROMA_LOC_LEFT;
    return InputCopy::Copied;
}

}  // namespace livestream
