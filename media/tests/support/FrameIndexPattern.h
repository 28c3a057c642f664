#pragma once

#include <cstdint>

// A frame index painted into a picture as a row of 16 blocks across the top
// eighth of the luma plane (white = 1, black = 0): 12 bits of index and a
// fixed 4-bit marker, so a picture that carries no index (or a damaged one)
// reads as -1. The blocks survive encoding, scaling to any tier and 16:9
// crops of the middle of the picture (the band is read in the middle rows).
namespace media::testing {

inline constexpr int kMaxPaintedIndex = 4095;

// Paints `index` into a luma plane of width x height (stride bytes a row).
void paintFrameIndex(std::uint8_t* luma, int width, int height, int stride, int index);

// Reads the index back; -1 when the marker does not match.
int readFrameIndex(const std::uint8_t* luma, int width, int height, int stride);

}  // namespace media::testing
