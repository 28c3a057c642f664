#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/Guid.h"

// Media types of a video capture pin and the binary format blocks they
// carry. The structures keep the byte layout that capture clients expect
// (88-byte and 112-byte video headers, 128-byte stream capabilities), so
// their fields keep their well-known names.
namespace platform::dshow {

using com::Guid;
using com::makeGuid;

inline constexpr Guid kMediaTypeVideo =
    makeGuid(0x73646976, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
inline constexpr Guid kSubtypeNv12 =
    makeGuid(0x3231564E, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
inline constexpr Guid kSubtypeYuy2 =
    makeGuid(0x32595559, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
inline constexpr Guid kFormatVideoInfo =
    makeGuid(0x05589F80, 0xC356, 0x11CE, 0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A);
inline constexpr Guid kFormatVideoInfo2 =
    makeGuid(0xF72A76A0, 0xEB0A, 0x11D0, 0xAC, 0xE4, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);

inline constexpr std::uint32_t kFourCcNv12 = 0x3231564E;
inline constexpr std::uint32_t kFourCcYuy2 = 0x32595559;

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct BitmapInfoHeader {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

struct VideoInfoHeader {
    Rect rcSource;
    Rect rcTarget;
    std::uint32_t dwBitRate = 0;
    std::uint32_t dwBitErrorRate = 0;
    std::int64_t AvgTimePerFrame = 0;  // 100-ns units
    BitmapInfoHeader bmiHeader;
};
static_assert(sizeof(VideoInfoHeader) == 88);

struct VideoInfoHeader2 {
    Rect rcSource;
    Rect rcTarget;
    std::uint32_t dwBitRate = 0;
    std::uint32_t dwBitErrorRate = 0;
    std::int64_t AvgTimePerFrame = 0;
    std::uint32_t dwInterlaceFlags = 0;
    std::uint32_t dwCopyProtectFlags = 0;
    std::uint32_t dwPictAspectRatioX = 0;
    std::uint32_t dwPictAspectRatioY = 0;
    std::uint32_t dwControlFlags = 0;
    std::uint32_t dwReserved2 = 0;
    BitmapInfoHeader bmiHeader;
};
static_assert(sizeof(VideoInfoHeader2) == 112);

struct Size {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

struct VideoStreamConfigCaps {
    Guid guid;
    std::uint32_t VideoStandard = 0;
    Size InputSize;
    Size MinCroppingSize;
    Size MaxCroppingSize;
    std::int32_t CropGranularityX = 0;
    std::int32_t CropGranularityY = 0;
    std::int32_t CropAlignX = 0;
    std::int32_t CropAlignY = 0;
    Size MinOutputSize;
    Size MaxOutputSize;
    std::int32_t OutputGranularityX = 0;
    std::int32_t OutputGranularityY = 0;
    std::int32_t StretchTapsX = 0;
    std::int32_t StretchTapsY = 0;
    std::int32_t ShrinkTapsX = 0;
    std::int32_t ShrinkTapsY = 0;
    // 8-byte aligned in 32-bit builds too, as the capabilities record is
    // laid out on every machine.
    alignas(8) std::int64_t MinFrameInterval = 0;
    alignas(8) std::int64_t MaxFrameInterval = 0;
    std::int32_t MinBitsPerSecond = 0;
    std::int32_t MaxBitsPerSecond = 0;
};
static_assert(sizeof(VideoStreamConfigCaps) == 128);

// A media type: major type, subtype, sample properties and a format block
// whose size is the block's byte count (cbFormat).
struct MediaType {
    Guid majortype;
    Guid subtype;
    bool bFixedSizeSamples = false;
    bool bTemporalCompression = false;
    std::uint32_t lSampleSize = 0;
    Guid formattype;
    std::vector<std::uint8_t> format;

    std::uint32_t cbFormat() const { return static_cast<std::uint32_t>(format.size()); }
    bool operator==(const MediaType&) const = default;

    // The bitmap header of a video type, or null when the format type is
    // not one of the two video headers or its block is too short for it.
    const BitmapInfoHeader* bitmapHeader() const;
    // AvgTimePerFrame of a video type, 0 when there is none.
    std::int64_t averageTimePerFrame() const;

    template <typename Header>
    void setFormat(const Header& header) {
        format.assign(reinterpret_cast<const std::uint8_t*>(&header),
                      reinterpret_cast<const std::uint8_t*>(&header) + sizeof header);
    }
};

}  // namespace platform::dshow
