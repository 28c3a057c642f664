/*
 * Turns the bytes of a BMP into NV12 in stages: check the headers, copy the pixels into a top-down
 * three-byte picture, convert that to I420 and then interleave the chroma planes. The file loader
 * only checks the name, collects the bytes under a size cap and hands them to the decoder. Both
 * clear the output first and fill it only on success, so a caller never sees a half-built picture.
 */
#include "vcam/BmpReader.h"

#include <cerrno>
#include <climits>
#include <cstdio>

#include <libyuv/convert.h>
#include <libyuv/convert_from.h>

#include "platform/base/Win32Error.h"

namespace vcam {

namespace {

constexpr std::uint32_t kInvalidData = 13;
constexpr std::size_t kFileHeaderBytes = 14;
// The largest picture the decoder takes, 4097 by 4097 at 32 bits, needs about 67 MB, so the cap
// leaves it ample room.
constexpr std::size_t kMaxFileBytes = 256u * 1024 * 1024;

// Built byte by byte, so the address need not be aligned and the host's byte order does not
// matter.
std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t readU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool hasBmpExtension(const std::string& path) {
    if (path.size() < 4) {
        return false;
    }
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return ext == ".bmp";
}

}  // namespace

std::uint32_t decodeBmpAsNv12(const std::uint8_t* data, std::size_t size, Nv12Image* out) {
    *out = Nv12Image{};
    // 54 bytes cover both fixed headers, so the fields up to the compression can be read without
    // further checks.
    if (data == nullptr || size < kFileHeaderBytes + 40 || data[0] != 'B' || data[1] != 'M') {
        return kInvalidData;
    }
    const std::uint32_t pixelOffset = readU32(data + 10);
    const std::uint8_t* info = data + kFileHeaderBytes;
    const std::uint32_t infoSize = readU32(info);
    if (infoSize < 40 || infoSize > size - kFileHeaderBytes) {
        return kInvalidData;
    }
    const std::int32_t width = static_cast<std::int32_t>(readU32(info + 4));
    const std::int32_t rawHeight = static_cast<std::int32_t>(readU32(info + 8));
    const std::uint16_t planes = readU16(info + 12);
    const std::uint16_t bits = readU16(info + 14);
    const std::uint32_t compression = readU32(info + 16);
    if (planes != 1 || (bits != 24 && bits != 32)) {
        return kInvalidData;
    }
    // Plain pixels only; 32-bit files may also declare the usual B, G, R
    // masks.
    if (compression != 0) {
        // The masks end at byte 52 of the info header, so its size is tested before they are read.
        const bool standardMasks =
            compression == 3 && bits == 32 && infoSize >= 52 && readU32(info + 40) == 0x00FF0000u &&
            readU32(info + 44) == 0x0000FF00u && readU32(info + 48) == 0x000000FFu;
        if (!standardMasks) {
            return kInvalidData;
        }
    }
    // INT_MIN has no positive counterpart and would overflow when negated below.
    if (width <= 1 || rawHeight == INT_MIN) {
        return kInvalidData;
    }
    const std::int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (height <= 1) {
        return kInvalidData;
    }
    const int w = width & ~1;
    const int h = height & ~1;
    if (w > 4096 || h > 4096) {
        return kInvalidData;
    }
    const std::size_t bytesPerPixel = bits / 8;
    // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, giving 16 bytes. The full
    // width counts here, because the dropped column is still in the file.
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    // The offset is compared with the size first; otherwise the subtraction could wrap around.
    if (pixelOffset < kFileHeaderBytes + infoSize || pixelOffset > size ||
        rowBytes * static_cast<std::size_t>(height) > size - pixelOffset) {
        return kInvalidData;
    }
    const std::uint8_t* pixels = data + pixelOffset;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * 3 * h);
    for (int r = 0; r < h; ++r) {
        // A positive height means the bottom line is stored first. With 5 lines and h = 4, r = 0
        // reads row 4 and r = 3 reads row 1, so row 0, the bottom line, is left out.
        const int sourceRow = rawHeight > 0 ? height - 1 - r : r;
        const std::uint8_t* row = pixels + static_cast<std::size_t>(sourceRow) * rowBytes;
        std::uint8_t* dst = rgb.data() + static_cast<std::size_t>(r) * w * 3;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* px = row + static_cast<std::size_t>(x) * bytesPerPixel;
            // libyuv's RGB24 is laid out B, G, R in memory, as in the file; a fourth byte is
            // ignored.
            dst[x * 3] = px[0];
            dst[x * 3 + 1] = px[1];
            dst[x * 3 + 2] = px[2];
        }
    }
    // Both sides are even, so the chroma divides exactly: 4 by 2 pixels give 8 Y, 2 U and 2 V
    // bytes.
    const std::size_t ySize = static_cast<std::size_t>(w) * h;
    std::vector<std::uint8_t> i420(ySize + ySize / 2);
    std::uint8_t* y = i420.data();
    std::uint8_t* u = y + ySize;
    std::uint8_t* v = u + ySize / 4;
    if (libyuv::RGB24ToI420(rgb.data(), w * 3, y, w, u, w / 2, v, w / 2, w, h) != 0) {
        return kInvalidData;
    }
    Nv12Image image;
    image.bytes.resize(ySize + ySize / 2);
    if (libyuv::I420ToNV12(y, w, u, w / 2, v, w / 2, image.bytes.data(), w,
                           image.bytes.data() + ySize, w, w, h) != 0) {
        return kInvalidData;
    }
    image.width = w;
    image.height = h;
    *out = std::move(image);
    return 0;
}

std::uint32_t loadBmpAsNv12(const std::string& path, Nv12Image* out) {
    *out = Nv12Image{};
    if (!hasBmpExtension(path)) {
        return kInvalidData;
    }
    FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) {
        return platform::win32::fromErrno(errno);
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        if (bytes.size() + got > kMaxFileBytes) {
            std::fclose(file);
            return kInvalidData;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    std::fclose(file);
    return decodeBmpAsNv12(bytes.data(), bytes.size(), out);
}

}  // namespace vcam
