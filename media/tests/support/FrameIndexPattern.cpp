/*
 * Writes a number into the top of a picture as 16 light or dark blocks and reads it back from one
 * pixel at the centre of each block, away from edges that encoding blurs.
 */
#include "media/tests/support/FrameIndexPattern.h"

namespace media::testing {

namespace {
constexpr int kBits = 16;
constexpr int kMarker = 0xA;  // top four bits
constexpr int kBandFraction = 8;

// Index 5 becomes 0xA005. Only 12 bits are kept, so 4096 would read back as 0.
int codeOf(int index) {
    return (kMarker << 12) | (index & 0xfff);
}
}  // namespace

void paintFrameIndex(std::uint8_t* luma, int width, int height, int stride, int index) {
    const int code = codeOf(index);
    const int band = height / kBandFraction;
    for (int bit = 0; bit < kBits; ++bit) {
        const bool on = ((code >> (kBits - 1 - bit)) & 1) != 0;
        const int x0 = bit * width / kBits;
        const int x1 = (bit + 1) * width / kBits;
        for (int y = 0; y < band; ++y) {
            for (int x = x0; x < x1; ++x) {
                luma[y * stride + x] = on ? 235 : 16;
            }
        }
    }
}

int readFrameIndex(const std::uint8_t* luma, int width, int height, int stride) {
    const int band = height / kBandFraction;
    if (band <= 0 || width < kBits) {
        return -1;
    }
    const int y = band / 2;
    int code = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        // At width 320 the blocks are 20 pixels wide and the samples fall at 10, 30 and so on up
        // to 310.
        const int x = (2 * bit + 1) * width / (2 * kBits);
        code = (code << 1) | (luma[y * stride + x] > 128 ? 1 : 0);
    }
    if ((code >> 12) != kMarker) {
        return -1;
    }
    return code & 0xfff;
}

}  // namespace media::testing
