#pragma once

// Names of newer FFmpeg releases that the live-stream encoders use, for the
// FFmpeg generation this program builds against (libavcodec 59). Each name is
// defined only when the library lacks it, so a newer FFmpeg is used as is.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/version.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

#ifndef AV_PROFILE_H264_MAIN
#define AV_PROFILE_H264_MAIN FF_PROFILE_H264_MAIN
#endif
#ifndef AV_PROFILE_H264_HIGH
#define AV_PROFILE_H264_HIGH FF_PROFILE_H264_HIGH
#endif
#ifndef AV_PROFILE_AAC_LOW
#define AV_PROFILE_AAC_LOW FF_PROFILE_AAC_LOW
#endif

#if LIBAVCODEC_VERSION_INT < AV_VERSION_INT(61, 13, 100)

enum AVCodecConfig {
    AV_CODEC_CONFIG_PIX_FORMAT,
    AV_CODEC_CONFIG_FRAME_RATE,
    AV_CODEC_CONFIG_SAMPLE_RATE,
    AV_CODEC_CONFIG_SAMPLE_FORMAT,
    AV_CODEC_CONFIG_CHANNEL_LAYOUT,
    AV_CODEC_CONFIG_COLOR_RANGE,
    AV_CODEC_CONFIG_COLOR_SPACE,
};

// The newer query of an encoder's supported values, answered from the
// codec's own lists. `outConfigs` becomes null (any value) when the codec
// states no list; the list is the codec's static table, not to be freed.
// 0 on success, AVERROR(EINVAL) for a bad argument.
inline int avcodec_get_supported_config(const AVCodecContext* context, const AVCodec* codec,
                                        enum AVCodecConfig config, unsigned flags,
                                        const void** outConfigs, int* outCount) {
    if (flags != 0 || outConfigs == nullptr || outCount == nullptr) {
        return AVERROR(EINVAL);
    }
    if (codec == nullptr && context != nullptr) {
        codec = context->codec;
    }
    if (codec == nullptr) {
        return AVERROR(EINVAL);
    }
    *outConfigs = nullptr;
    *outCount = 0;
    switch (config) {
        case AV_CODEC_CONFIG_SAMPLE_RATE:
            if (codec->supported_samplerates != nullptr) {
                int n = 0;
                while (codec->supported_samplerates[n] != 0) {
                    ++n;
                }
                *outConfigs = codec->supported_samplerates;
                *outCount = n;
            }
            return 0;
        case AV_CODEC_CONFIG_SAMPLE_FORMAT:
            if (codec->sample_fmts != nullptr) {
                int n = 0;
                while (codec->sample_fmts[n] != AV_SAMPLE_FMT_NONE) {
                    ++n;
                }
                *outConfigs = codec->sample_fmts;
                *outCount = n;
            }
            return 0;
        case AV_CODEC_CONFIG_PIX_FORMAT:
            if (codec->pix_fmts != nullptr) {
                int n = 0;
                while (codec->pix_fmts[n] != AV_PIX_FMT_NONE) {
                    ++n;
                }
                *outConfigs = codec->pix_fmts;
                *outCount = n;
            }
            return 0;
        case AV_CODEC_CONFIG_FRAME_RATE:
        case AV_CODEC_CONFIG_CHANNEL_LAYOUT:
        case AV_CODEC_CONFIG_COLOR_RANGE:
        case AV_CODEC_CONFIG_COLOR_SPACE:
            return 0;
    }
    return AVERROR(EINVAL);
}

#endif
