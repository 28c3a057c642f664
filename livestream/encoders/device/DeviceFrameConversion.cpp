/*
 * Works out how large a device picture becomes on the push canvas and produces the canvas bytes.
 * The canvas size comes from the first picture through computeSourceShapedCanvas or is fixed;
 * convert() then gets it as an argument for each picture. In 16:9 mode the picture is enlarged or
 * shrunk until it covers the canvas and a centred window is cut out, otherwise it is scaled
 * straight to the canvas. The size functions keep no state and report bad input as 0 or false,
 * while the converter holds the scaler from picture to picture.
 */
#include "livestream/encoders/device/DeviceFrameConversion.h"

#include <cmath>
#include <new>

#include "livestream/encoders/common/PictureFormats.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace livestream {

namespace {

constexpr int kLongSide = 1920;
constexpr int kMaxCoverSide = 8192;
constexpr std::int64_t kMaxCoverArea = 67'108'864;

// Sizes are widened before multiplying so that the product is not computed in int. With even sides
// a quarter of the luma is one chroma plane: 1920 x 1080 gives 2,073,600 + 2 x 518,400 = 3,110,400
// bytes.
std::size_t yuv420Bytes(int width, int height) {
    const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    return luma + 2 * (luma / 4);
}

}  // namespace

int ceilToEven(double x) {
    if (!std::isfinite(x) || x <= 0.0 || x > 2147483646.0) {
        return 0;
    }
    const auto ceiled = static_cast<std::int64_t>(std::ceil(x));
    // Adding 1 and clearing the lowest bit lifts an odd value and keeps an even one: 1081 becomes
    // 1082, 1080 becomes 1081 and then 1080 again.
    return static_cast<int>((ceiled + 1) & ~std::int64_t{1});
}

int roundToEvenCapped(double x) {
    if (!std::isfinite(x) || x <= 0.0 || x > 2147483647.0) {
        return 0;
    }
    // Halving, rounding and doubling lands on even numbers: 1079.0 gives 539.5, then 540, then
    // 1080.
    const long long even = 2 * std::llround(x / 2.0);
    if (even > kLongSide) {
        return kLongSide;
    }
    return even < 2 ? 2 : static_cast<int>(even);
}

bool computeSourceShapedCanvas(int sourceWidth, int sourceHeight, std::uint8_t orientation,
                               int* canvasWidth, int* canvasHeight) {
    if (canvasWidth == nullptr || canvasHeight == nullptr || sourceWidth < 1 || sourceHeight < 1 ||
        orientation == 0) {
        return false;
    }
    int width = 0;
    int height = 0;
    if (orientation == 1) {
        width = kLongSide;
        // The cap can break the aspect ratio: 1280 x 720 gives 1080, but an upright 1080 x 1920
        // picture with orientation 1 would need about 3413 and gets 1920.
        height = roundToEvenCapped(static_cast<double>(sourceHeight) * kLongSide / sourceWidth);
    } else {
        width = roundToEvenCapped(static_cast<double>(sourceWidth) * kLongSide / sourceHeight);
        height = kLongSide;
    }
    if (width < 1 || height < 1 || width > kLongSide || height > kLongSide) {
        return false;
    }
    *canvasWidth = width;
    *canvasHeight = height;
    return true;
}

bool computeCoverSize(int sourceWidth, int sourceHeight, int canvasWidth, int canvasHeight,
                      int* scaledWidth, int* scaledHeight) {
    if (scaledWidth == nullptr || scaledHeight == nullptr || sourceWidth < 1 || sourceHeight < 1 ||
        canvasWidth < 1 || canvasHeight < 1) {
        return false;
    }
    int width = 0;
    int height = 0;
    // Cross-multiplying in 64 bits compares the aspect ratios without rounding. For a 1920 x 1080
    // canvas, a 1440 x 1080 source is narrower, so the width is fixed and the height becomes 1440;
    // a 2400 x 1080 source keeps height 1080 and width 2400.
    if (std::int64_t{sourceWidth} * canvasHeight < std::int64_t{canvasWidth} * sourceHeight) {
        width = canvasWidth;
        height = ceilToEven(static_cast<double>(canvasWidth) * sourceHeight / sourceWidth);
    } else {
        height = canvasHeight;
        width = ceilToEven(static_cast<double>(canvasHeight) * sourceWidth / sourceHeight);
        if (width < canvasWidth) {
            return false;
        }
    }
    const std::int64_t area = std::int64_t{width} * height;
    // An area of 0 means ceilToEven refused its input.
    if (height < canvasHeight || width > kMaxCoverSide || height > kMaxCoverSide || area == 0 ||
        area > kMaxCoverArea) {
        return false;
    }
    *scaledWidth = width;
    *scaledHeight = height;
    return true;
}

DeviceFrameConverter::DeviceFrameConverter(bool plainScalerFormat)
    : plainScalerFormat_(plainScalerFormat) {
}

bool DeviceFrameConverter::convert(const AVFrame& input, std::uint8_t orientation,
                                   bool proportion16_9, int canvasWidth, int canvasHeight,
                                   std::shared_ptr<const std::vector<std::uint8_t>>* out) {
    if (out == nullptr || input.width < 1 || input.height < 1 || input.format < 0 ||
        orientation == 0 ||
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(input.format)) == nullptr) {
        return false;
    }
    int scaledWidth = canvasWidth;
    int scaledHeight = canvasHeight;
    if (proportion16_9) {
        if (!computeCoverSize(input.width, input.height, canvasWidth, canvasHeight, &scaledWidth,
                              &scaledHeight)) {
            return false;
        }
    } else if (canvasWidth < 1 || canvasHeight < 1 || canvasWidth % 2 != 0 ||
               canvasHeight % 2 != 0) {
        return false;
    }
    std::shared_ptr<std::vector<std::uint8_t>> output;
    try {
        output =
            std::make_shared<std::vector<std::uint8_t>>(yuv420Bytes(canvasWidth, canvasHeight));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto decoded = static_cast<AVPixelFormat>(input.format);
    if (!scaler_.scale(input, plainScalerFormat_ ? plainPixelFormat(decoded) : decoded, scaledWidth,
                       scaledHeight)) {
        return false;
    }
    // In 16:9 mode the canvas is the centre of the scaled picture; the
    // source-shaped canvas is all of it (offsets 0).
    const int xOffset = ((scaledWidth - canvasWidth) / 2) & ~1;
    // Clearing the lowest bit keeps the window on whole chroma samples. A scaled height of 1442 on
    // a 1080 canvas leaves 362 rows; half is 181, so 180 are cut above and 182 below.
    const int yOffset = ((scaledHeight - canvasHeight) / 2) & ~1;
    scaler_.copyWindow(xOffset, yOffset, canvasWidth, canvasHeight, output->data(), canvasWidth,
                       canvasHeight, 0, 0);
    *out = std::move(output);
    return true;
}

}  // namespace livestream
