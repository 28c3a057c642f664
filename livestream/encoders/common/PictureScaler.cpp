/*
 * Scales decoded frames into a private YUV 4:2:0 buffer and copies windows of the result onto a
 * canvas. scale() reuses its context while the key stays the same and lays out the buffer, strides
 * and offsets that copyWindow() then reads. So a successful scale() must come before copyWindow(),
 * with no release() in between.
 */
#include "livestream/encoders/common/PictureScaler.h"

#include <cstring>
#include <new>

#include "livestream/encoders/common/PictureFormats.h"

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace livestream {

namespace {

// Room past each row for the scaler's writes beyond the row's end.
constexpr int kRowSlack = 64;

// Rounds up to a multiple of 64, then adds the slack: 1270 becomes 1280 and then 1344.
int paddedStride(int width) {
    return ((width + 63) & ~63) + kRowSlack;
}

}  // namespace

PictureScaler::~PictureScaler() {
    sws_freeContext(context_);
}

void PictureScaler::release() {
    sws_freeContext(context_);
    context_ = nullptr;
    key_ = Key{};
    buffer_.clear();
}

bool PictureScaler::scale(const AVFrame& frame, AVPixelFormat format, int width, int height) {
    // Range and matrix belong to the key because they can change while the size stays the same,
    // and the conversion is set only when the context is built.
    const Key key{frame.width,      frame.height, format, frameIsFullRange(frame),
                  frame.colorspace, width,        height};
    if (context_ == nullptr || !(key == key_)) {
        sws_freeContext(context_);
        context_ = sws_alloc_context();
        // The new key is stored only once the whole set-up has succeeded, so a failed build is
        // tried again on the next call.
        key_ = Key{};
        if (context_ == nullptr) {
            return false;
        }
        av_opt_set_int(context_, "srcw", frame.width, 0);
        av_opt_set_int(context_, "srch", frame.height, 0);
        // The source format is the caller's, not the frame's, so a plain twin can be given while
        // the range still comes from the frame itself.
        av_opt_set_int(context_, "src_format", format, 0);
        av_opt_set_int(context_, "dstw", width, 0);
        av_opt_set_int(context_, "dsth", height, 0);
        av_opt_set_int(context_, "dst_format", AV_PIX_FMT_YUV420P, 0);
        av_opt_set_int(context_, "sws_flags", SWS_BILINEAR, 0);
        av_opt_set_int(context_, "src_range", key.fullRange ? 1 : 0, 0);
        av_opt_set_int(context_, "dst_range", 0, 0);
        if (sws_init_context(context_, nullptr, nullptr) < 0 ||
            !setBt709LimitedConversion(context_, frame)) {
            sws_freeContext(context_);
            context_ = nullptr;
            return false;
        }
        key_ = key;
    }

    // For 1280x720 the strides are 1344, 704 and 704, so U starts at 967,680 and V at 1,221,120.
    strides_[0] = paddedStride(width);
    strides_[1] = strides_[2] = paddedStride(width / 2);
    offsets_[0] = 0;
    offsets_[1] = static_cast<std::size_t>(strides_[0]) * height;
    offsets_[2] = offsets_[1] + static_cast<std::size_t>(strides_[1]) * (height / 2);
    try {
        buffer_.resize(offsets_[2] + static_cast<std::size_t>(strides_[2]) * (height / 2) +
                       kRowSlack);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::uint8_t* planes[4] = {buffer_.data() + offsets_[0], buffer_.data() + offsets_[1],
                               buffer_.data() + offsets_[2], nullptr};
    const int strides[4] = {strides_[0], strides_[1], strides_[2], 0};
    // sws_scale returns the number of rows written; fewer than the full height counts as failure.
    return sws_scale(context_, frame.data, frame.linesize, 0, frame.height, planes, strides) ==
           height;
}

// Nothing is checked here: the window must lie inside both the scaled picture and the canvas.
// Positions and sizes are halved for chroma, so even values keep colour aligned with brightness.
void PictureScaler::copyWindow(int x, int y, int width, int height, std::uint8_t* canvas,
                               int canvasWidth, int canvasHeight, int canvasX, int canvasY) const {
    const std::size_t canvasLuma = static_cast<std::size_t>(canvasWidth) * canvasHeight;
    for (int row = 0; row < height; ++row) {
        std::memcpy(
            canvas + static_cast<std::size_t>(canvasY + row) * canvasWidth + canvasX,
            buffer_.data() + offsets_[0] + static_cast<std::size_t>(y + row) * strides_[0] + x,
            static_cast<std::size_t>(width));
    }
    for (int plane = 1; plane <= 2; ++plane) {
        // The canvas has no padding: at 1280x720, U starts at byte 921,600 and V at 1,152,000.
        std::uint8_t* target = canvas + canvasLuma + (plane - 1) * (canvasLuma / 4);
        for (int row = 0; row < height / 2; ++row) {
            std::memcpy(target + static_cast<std::size_t>(canvasY / 2 + row) * (canvasWidth / 2) +
                            canvasX / 2,
                        buffer_.data() + offsets_[plane] +
                            static_cast<std::size_t>(y / 2 + row) * strides_[plane] + x / 2,
                        static_cast<std::size_t>(width / 2));
        }
    }
}

}  // namespace livestream
