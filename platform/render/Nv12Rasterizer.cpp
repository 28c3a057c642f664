/*
 * Draws an NV12 quad pixel by pixel on the CPU. For each pixel centre in the viewport,
 * rasterizeNv12Quad() goes back through the inverse matrix to a place on the quad, samples both
 * planes there, converts the colour and stores an opaque pixel. Pixels whose centre misses the
 * quad or the viewport keep their old value. fitViewport() computes a centred viewport that keeps
 * the picture's proportions.
 */
#include "platform/render/Nv12Rasterizer.h"

#include <algorithm>
#include <cmath>

namespace platform {

Rgb bt709LimitedToRgb(float y, float u, float v) {
    // Stretches the limited ranges to full scale: the factor is 255/219 for luma and 255/224 for
    // chroma, whose neutral value 0.5 moves to 0.
    const float Y = (y - 0.0625f) * 1.1643835616438356f;
    const float U = (u - 0.5f) * 1.1383928571428572f;
    const float V = (v - 0.5f) * 1.1383928571428572f;
    Rgb c{Y + 1.5748f * V, Y - 0.1873f * U - 0.4681f * V, Y + 1.8556f * U};
    c.r = std::clamp(c.r, 0.0f, 1.0f);
    c.g = std::clamp(c.g, 0.0f, 1.0f);
    c.b = std::clamp(c.b, 0.0f, 1.0f);
    // Video black, stored as 16, 128, 128, comes out slightly above zero, at most about 0.0044 in
    // blue, because 16/255 is not quite 0.0625 and 128/255 not quite 0.5. The threshold catches
    // this remainder.
    if (std::max({c.r, c.g, c.b}) < 0.01f) {
        return Rgb{};
    }
    return c;
}

std::uint32_t packBgra(const Rgb& rgb) {
    // Values are clamped to 0..1, so adding 0.5 and truncating rounds.
    const auto to8 = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    // Alpha is always full. In little-endian memory the bytes lie in the order B, G, R, A.
    return 0xFF000000u | (to8(rgb.r) << 16) | (to8(rgb.g) << 8) | to8(rgb.b);
}

namespace {

// Bilinear sampling with clamp addressing at normalised (u, v); texel
// centres sit at (i + 0.5) / size.
struct Tap {
    int offset00, offset10, offset01, offset11;  // byte offsets of the four texels
    float ax, ay;                                // weights
};

inline Tap tapAt(const TextureView& t, float u, float v, int bytesPerTexel) {
    const float x = u * static_cast<float>(t.width) - 0.5f;
    const float y = v * static_cast<float>(t.height) - 0.5f;
    // floor() and not a cast, which would round -0.5 up to 0 and give a negative weight. With
    // width 4 and u = 0, x is -0.5 and the index -1; both neighbours clamp to texel 0, so the
    // weight of 0.5 changes nothing. At u = 0.5, x is 1.5: texels 1 and 2 in equal parts.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const int x0 = std::clamp(ix, 0, t.width - 1);
    const int x1 = std::clamp(ix + 1, 0, t.width - 1);
    const int y0 = std::clamp(iy, 0, t.height - 1);
    const int y1 = std::clamp(iy + 1, 0, t.height - 1);
    const int row0 = y0 * t.rowPitch;
    const int row1 = y1 * t.rowPitch;
    return Tap{row0 + x0 * bytesPerTexel,
               row0 + x1 * bytesPerTexel,
               row1 + x0 * bytesPerTexel,
               row1 + x1 * bytesPerTexel,
               x - fx,
               y - fy};
}

// Blends along x in both rows, then between the rows, and scales bytes to 0..1. `channel` picks
// the byte within a texel: 0 for U and 1 for V in the chroma plane.
inline float filter(const std::uint8_t* texels, const Tap& tap, int channel) {
    const float a = texels[tap.offset00 + channel];
    const float b = texels[tap.offset10 + channel];
    const float c = texels[tap.offset01 + channel];
    const float d = texels[tap.offset11 + channel];
    const float top = a + (b - a) * tap.ax;
    const float bottom = c + (d - c) * tap.ax;
    return (top + (bottom - top) * tap.ay) * (1.0f / 255.0f);
}

}  // namespace

void rasterizeNv12Quad(const TextureView& luma, const TextureView& chroma,
                       const std::array<float, 16>& mvp, const Viewport& viewport,
                       std::uint32_t* target, int targetWidth, int targetHeight, int targetStride) {
    if (luma.texels == nullptr || chroma.texels == nullptr || luma.width < 1 || luma.height < 1 ||
        chroma.width < 1 || chroma.height < 1 || viewport.width <= 0 || viewport.height <= 0) {
        return;
    }
    // Clip position = MVP x (x, y, 0, 1); the quad is flat (z = 0) and the
    // matrices the view uses keep w = 1, so the inverse is the 2x2 affine.
    const float a = mvp[0];
    const float b = mvp[1];
    const float tx = mvp[3];
    const float c = mvp[4];
    const float d = mvp[5];
    const float ty = mvp[7];
    const float det = a * d - b * c;
    // A determinant of almost zero means the quad has collapsed to a line: there is no inverse and
    // nothing to fill.
    if (std::fabs(det) < 1e-12f) {
        return;
    }
    const int chromaBytes = chroma.format == TextureFormat::R8G8 ? 2 : 1;
    // The bounds are rounded outwards and cut to the target, so no write leaves it. Which pixels
    // count is decided by the centre tests in the loops.
    const int x0 = std::max(0, static_cast<int>(std::floor(viewport.left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(viewport.top)));
    const int x1 =
        std::min(targetWidth, static_cast<int>(std::ceil(viewport.left + viewport.width)));
    const int y1 =
        std::min(targetHeight, static_cast<int>(std::ceil(viewport.top + viewport.height)));
    // Quad coordinates are affine in the pixel position: step them along a row.
    const float ndcStepX = 2.0f / viewport.width;
    for (int py = y0; py < y1; ++py) {
        const float cy = static_cast<float>(py) + 0.5f;
        if (cy < viewport.top || cy > viewport.top + viewport.height) {
            continue;
        }
        // Rows count downwards while clip space points up. In a viewport of height 4 at the top,
        // row 0 has its centre at 0.5 and gets 0.75; row 3 gets -0.75.
        const float ndcY = 1.0f - (cy - viewport.top) / viewport.height * 2.0f;
        const float firstX = static_cast<float>(x0) + 0.5f;
        const float ndcX = (firstX - viewport.left) / viewport.width * 2.0f - 1.0f;
        const float rx = ndcX - tx;
        const float ry = ndcY - ty;
        // Takes off the translation first, then applies the inverse of [a b; c d]. Along a row
        // only x changes, so the steps below need only the inverse's first column.
        float qx = (d * rx - b * ry) / det;
        float qy = (-c * rx + a * ry) / det;
        const float dqx = d * ndcStepX / det;
        const float dqy = -c * ndcStepX / det;
        std::uint32_t* row = target + static_cast<std::size_t>(py) * targetStride;
        // The quad position advances in the loop header, so pixels skipped by `continue` still
        // move it on.
        for (int px = x0; px < x1; ++px, qx += dqx, qy += dqy) {
            const float cx = static_cast<float>(px) + 0.5f;
            if (cx < viewport.left || cx > viewport.left + viewport.width || qx < -1.0f ||
                qx > 1.0f || qy < -1.0f || qy > 1.0f) {
                continue;
            }
            const float u = (qx + 1.0f) * 0.5f;
            // Turned over again, since texture rows start at the top: qy = 1 reads v = 0. The
            // coordinates are normalised, so the same pair serves the smaller chroma plane.
            const float v = (1.0f - qy) * 0.5f;
            const Tap lumaTap = tapAt(luma, u, v, 1);
            const Tap chromaTap = tapAt(chroma, u, v, chromaBytes);
            const Rgb rgb = bt709LimitedToRgb(filter(luma.texels, lumaTap, 0),
                                              filter(chroma.texels, chromaTap, 0),
                                              filter(chroma.texels, chromaTap, 1));
            row[px] = packBgra(rgb);
        }
    }
}

Viewport fitViewport(int clientWidth, int clientHeight, int textureWidth, int textureHeight,
                     int rotationDegrees) {
    if (clientWidth <= 0 || clientHeight <= 0 || textureWidth < 1 || textureHeight < 1) {
        return {};
    }
    // Any angle that is not a multiple of 180 counts as sideways and swaps the sides of the
    // picture.
    const bool upright = rotationDegrees % 180 == 0;
    const float aspect = upright ? static_cast<float>(textureWidth) / textureHeight
                                 : static_cast<float>(textureHeight) / textureWidth;
    const float cw = static_cast<float>(clientWidth);
    const float ch = static_cast<float>(clientHeight);
    // The client area is wider than the picture, so the height is filled and the bars go left and
    // right. A 1000x500 client with a 1920x1080 picture gives a width of about 888.9 and a left
    // edge of about 55.6.
    if (cw / ch > aspect) {
        return Viewport{(cw - ch * aspect) * 0.5f, 0.0f, ch * aspect, ch};
    }
    // Otherwise the width is filled: 800x600 with the same picture gives a height of 450 starting
    // at 75.
    return Viewport{0.0f, (ch - cw / aspect) * 0.5f, cw, cw / aspect};
}

}  // namespace platform
