#include "localmedia/player/LocalMediaLimits.h"

#include "localmedia/player/LocalMediaTierGeometry.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace localmedia {

bool isWithinLocalMediaSizeLimits(int width, int height) {
    return width >= kLocalMediaMinSide && width <= kLocalMediaMaxSide &&
           height >= kLocalMediaMinSide && height <= kLocalMediaMaxSide &&
           static_cast<std::int64_t>(width) * height <= kLocalMediaMaxPixels;
}

bool isPlayableLocalMediaSize(int width, int height) {
    return planLocalMediaTiers(width, height).has_value();
}

bool isPlayableLocalMediaPixelFormat(int format) {
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) {
        return true;
    }
    return format > AV_PIX_FMT_NONE && format < AV_PIX_FMT_NB &&
           sws_isSupportedInput(static_cast<AVPixelFormat>(format)) != 0;
}

}  // namespace localmedia
