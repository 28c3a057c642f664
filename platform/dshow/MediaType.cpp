/*
 * Reads the video fields out of a media type's raw format block, once its format type and length
 * show which header it holds.
 */
#include "platform/dshow/MediaType.h"

#include <cstddef>

namespace platform::dshow {

// The result points into format, so it is valid only until that vector changes. The bitmap header
// starts at byte 48 of the 88-byte header and at byte 72 of the 112-byte one.
const BitmapInfoHeader* MediaType::bitmapHeader() const {
    if (formattype == kFormatVideoInfo && format.size() >= sizeof(VideoInfoHeader)) {
        return reinterpret_cast<const BitmapInfoHeader*>(format.data() +
                                                         offsetof(VideoInfoHeader, bmiHeader));
    }
    if (formattype == kFormatVideoInfo2 && format.size() >= sizeof(VideoInfoHeader2)) {
        return reinterpret_cast<const BitmapInfoHeader*>(format.data() +
                                                         offsetof(VideoInfoHeader2, bmiHeader));
    }
    return nullptr;
}

std::int64_t MediaType::averageTimePerFrame() const {
    // A non-null result also proves the block is long enough for the read below.
    if (bitmapHeader() == nullptr) {
        return 0;
    }
    // Both headers keep AvgTimePerFrame at the same offset.
    static_assert(offsetof(VideoInfoHeader, AvgTimePerFrame) ==
                  offsetof(VideoInfoHeader2, AvgTimePerFrame));
    return reinterpret_cast<const VideoInfoHeader*>(format.data())->AvgTimePerFrame;
}

}  // namespace platform::dshow
