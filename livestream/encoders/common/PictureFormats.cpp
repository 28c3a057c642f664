/*
 * Keeps decoded pictures alive and works out how their colours must be converted. The format and
 * colour helpers only read a frame's tags and size; setBt709LimitedConversion combines their
 * answers into the scaler's set-up. Nothing is stored between calls.
 */
#include "livestream/encoders/common/PictureFormats.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace livestream {

std::shared_ptr<const AVFrame> cloneFrameShared(const AVFrame* frame) {
    AVFrame* clone = av_frame_clone(frame);
    if (clone == nullptr) {
        return {};
    }
    return std::shared_ptr<const AVFrame>(clone, [](const AVFrame* f) {
        // av_frame_free wants the address of a non-const pointer, which it sets to null, hence the
        // local copy.
        AVFrame* owned = const_cast<AVFrame*>(f);
        av_frame_free(&owned);
    });
}

bool isFullRangePixelFormat(int format) {
    switch (format) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ411P:
            return true;
        default:
            return false;
    }
}

// Twins share the same plane layout and differ only in range, so a caller that switches to the
// plain format must carry the range separately.
AVPixelFormat plainPixelFormat(AVPixelFormat format) {
    switch (format) {
        case AV_PIX_FMT_YUVJ420P:
            return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P:
            return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P:
            return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P:
            return AV_PIX_FMT_YUV440P;
        case AV_PIX_FMT_YUVJ411P:
            return AV_PIX_FMT_YUV411P;
        default:
            return format;
    }
}

int swsColorspaceForFrame(const AVFrame* frame) {
    if (frame == nullptr) {
        return SWS_CS_ITU601;
    }
    switch (frame->colorspace) {
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        case AVCOL_SPC_FCC:
            return SWS_CS_FCC;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
            return SWS_CS_ITU601;
        case AVCOL_SPC_SMPTE240M:
            return SWS_CS_SMPTE240M;
        default:
            // Without a usable tag, 1280x720 gives BT.709, while 720x576 gives BT.601 because 576
            // is not above the limit.
            return frame->width >= 1280 || frame->height > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

bool frameIsFullRange(const AVFrame& frame) {
    return frame.color_range == AVCOL_RANGE_JPEG || isFullRangePixelFormat(frame.format);
}

bool setBt709LimitedConversion(SwsContext* scaler, const AVFrame& frame) {
    const int* source = sws_getCoefficients(swsColorspaceForFrame(&frame));
    const int* target = sws_getCoefficients(SWS_CS_ITU709);
    if (source == nullptr || target == nullptr) {
        return false;
    }
    // The scaler takes contrast and saturation in 16.16 fixed point, where 1 << 16 is 1.0; the
    // first 0 is the target's limited range, the second the brightness.
    return sws_setColorspaceDetails(scaler, source, frameIsFullRange(frame) ? 1 : 0, target, 0, 0,
                                    1 << 16, 1 << 16) >= 0;
}

}  // namespace livestream
