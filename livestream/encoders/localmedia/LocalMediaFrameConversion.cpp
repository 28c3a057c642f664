/*
 * Fits a decoded picture onto one of two fixed canvases. A conversion checks the input, works out
 * the fitted size, allocates a canvas that is already black, scales through the caller's
 * PictureScaler and copies the result into the middle, so the bars need no drawing of their own.
 * The scaler carries the scaled picture from scale() to copyWindow(), so the two calls must stay
 * paired and in this order.
 */
#include "livestream/encoders/localmedia/LocalMediaFrameConversion.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "livestream/encoders/common/PictureFormats.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace livestream {

namespace {

constexpr std::uint8_t kBlackLuma = 16;
constexpr std::uint8_t kNeutralChroma = 128;

// Fills the whole buffer with the chroma value, then overwrites the luma plane at its front: for
// 1920x1080 that is 2,073,600 bytes of 16 followed by 1,036,800 bytes of 128. Can throw
// std::bad_alloc, which both callers turn into a failure result.
std::shared_ptr<std::vector<std::uint8_t>> blackPicture(int width, int height) {
    const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    auto picture = std::make_shared<std::vector<std::uint8_t>>(luma * 3 / 2, kNeutralChroma);
    std::memset(picture->data(), kBlackLuma, luma);
    return picture;
}

}  // namespace

bool isLocalMediaCanvas(int width, int height) {
    return (width == 1920 && height == 1080) || (width == 1080 && height == 1920);
}

void fitInsideCanvas(int sourceWidth, int sourceHeight, int canvasWidth, int canvasHeight,
                     int* fittedWidth, int* fittedHeight) {
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Compares the aspect ratios by cross-multiplying in 64 bits, without rounding. 853x480 on
    // 1920x1080 gives 921,240 <= 921,600, so the height is 1080 and the width 921,240 / 480 =
    // 1919, settled to 1918. Both source sides must be at least 1, as they are the divisors.
    if (std::int64_t{sourceWidth} * canvasHeight <= std::int64_t{sourceHeight} * canvasWidth) {
        height = canvasHeight;
        width = std::int64_t{sourceWidth} * canvasHeight / sourceHeight;
    } else {
        width = canvasWidth;
        height = std::int64_t{sourceHeight} * canvasWidth / sourceWidth;
    }
    // The lower bound catches extreme shapes: a 1x4000 source on 1920x1080 gets a width of 1080 /
    // 4000 = 0, raised to 2.
    const auto settle = [](std::int64_t side, int limit) {
        side &= ~std::int64_t{1};
        return static_cast<int>(std::max<std::int64_t>(2, std::min<std::int64_t>(side, limit)));
    };
    *fittedWidth = settle(width, canvasWidth);
    *fittedHeight = settle(height, canvasHeight);
}

std::shared_ptr<const std::vector<std::uint8_t>> makeBlankCanvas(int width, int height) {
    if (!isLocalMediaCanvas(width, height)) {
        return {};
    }
    try {
        return blackPicture(width, height);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool convertLocalMediaFrame(const AVFrame& input, int canvasWidth, int canvasHeight,
                            PictureScaler& scaler,
                            std::shared_ptr<const std::vector<std::uint8_t>>* out) {
    if (out == nullptr || input.width < 1 || input.height < 1 || input.format < 0) {
        return false;
    }
    const auto decoded = static_cast<AVPixelFormat>(input.format);
    const AVPixelFormat scalerFormat = plainPixelFormat(decoded);
    if (av_pix_fmt_desc_get(decoded) == nullptr || av_pix_fmt_desc_get(scalerFormat) == nullptr ||
        !isLocalMediaCanvas(canvasWidth, canvasHeight)) {
        return false;
    }
    int fittedWidth = 0;
    int fittedHeight = 0;
    fitInsideCanvas(input.width, input.height, canvasWidth, canvasHeight, &fittedWidth,
                    &fittedHeight);
    std::shared_ptr<std::vector<std::uint8_t>> output;
    try {
        output = blackPicture(canvasWidth, canvasHeight);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!scaler.scale(input, scalerFormat, fittedWidth, fittedHeight)) {
        return false;
    }
    // Even offsets keep the picture aligned with the chroma planes, where one sample covers 2x2
    // pixels. A fitted width of 1918 on 1920 gives 1, cleared to 0, so both spare columns end up
    // on the right.
    const int xOffset = ((canvasWidth - fittedWidth) / 2) & ~1;
    const int yOffset = ((canvasHeight - fittedHeight) / 2) & ~1;
    scaler.copyWindow(0, 0, fittedWidth, fittedHeight, output->data(), canvasWidth, canvasHeight,
                      xOffset, yOffset);
    *out = std::move(output);
    return true;
}

}  // namespace livestream
