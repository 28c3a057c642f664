#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads an uncompressed 24- or 32-bit BMP file into an NV12 picture for the
// camera's vacant image. Every header field is checked against the file
// before a byte is read: the pixel offset, row size and height must fit
// in the file. An odd width drops the rightmost column, an odd height the
// bottom line; sides over 4096 (after that rounding) are refused.
//
// Threads: none; plain functions.
namespace vcam {

struct Nv12Image {
    std::vector<std::uint8_t> bytes;  // packed NV12, stride = width
    int width = 0;
    int height = 0;
};

// 0, or kInvalidData (13) for anything that is not such a BMP (also a
// name without the ".bmp" extension), or the system's code when the file
// cannot be read.
std::uint32_t loadBmpAsNv12(const std::string& path, Nv12Image* out);
// The same on bytes in memory.
std::uint32_t decodeBmpAsNv12(const std::uint8_t* data, std::size_t size, Nv12Image* out);

}  // namespace vcam
