#include "platform/render/Nv12Rasterizer.h"

#include <algorithm>
#include <cmath>

namespace platform {

Rgb bt709LimitedToRgb(float y, float u, float v) {
    const float Y = (y - 0.0625f) * 1.1643835616438356f;
    const float U = (u - 0.5f) * 1.1383928571428572f;
    const float V = (v - 0.5f) * 1.1383928571428572f;
    Rgb c{Y + 1.5748f * V, Y - 0.1873f * U - 0.4681f * V, Y + 1.8556f * U};
    c.r = std::clamp(c.r, 0.0f, 1.0f);
    c.g = std::clamp(c.g, 0.0f, 1.0f);
    c.b = std::clamp(c.b, 0.0f, 1.0f);
    if (std::max({c.r, c.g, c.b}) < 0.01f) {
        return Rgb{};
    }
    return c;
}

std::uint32_t packBgra(const Rgb& rgb) {
    const auto to8 = [](float v) { return static_cast<std::uint32_t>(std::lround(v * 255.0f)); };
    return 0xFF000000u | (to8(rgb.r) << 16) | (to8(rgb.g) << 8) | to8(rgb.b);
}

namespace {

// Linear sample with clamp addressing at normalised (u, v); texel centres sit
// at (i + 0.5) / size. `channel` selects R (0) or G (1).
float sample(const TextureView& t, float u, float v, int channel) {
    const int bytesPerTexel = t.format == TextureFormat::R8G8 ? 2 : 1;
    const float x = u * static_cast<float>(t.width) - 0.5f;
    const float y = v * static_cast<float>(t.height) - 0.5f;
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const float ax = x - fx;
    const float ay = y - fy;
    const int x0 = std::clamp(static_cast<int>(fx), 0, t.width - 1);
    const int x1 = std::clamp(static_cast<int>(fx) + 1, 0, t.width - 1);
    const int y0 = std::clamp(static_cast<int>(fy), 0, t.height - 1);
    const int y1 = std::clamp(static_cast<int>(fy) + 1, 0, t.height - 1);
    const auto at = [&](int xx, int yy) {
        return static_cast<float>(
            t.texels[static_cast<std::size_t>(yy) * t.rowPitch + xx * bytesPerTexel + channel]);
    };
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * ax;
    const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * ax;
    return (top + (bottom - top) * ay) / 255.0f;
}

}  // namespace

void drawNv12Quad(const TextureView& luma, const TextureView& chroma,
                  const std::array<float, 16>& mvp, const Viewport& viewport, std::uint32_t* target,
                  int targetWidth, int targetHeight, int targetStride) {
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
    if (std::fabs(det) < 1e-12f) {
        return;
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(viewport.left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(viewport.top)));
    const int x1 =
        std::min(targetWidth, static_cast<int>(std::ceil(viewport.left + viewport.width)));
    const int y1 =
        std::min(targetHeight, static_cast<int>(std::ceil(viewport.top + viewport.height)));
    for (int py = y0; py < y1; ++py) {
        const float cy = static_cast<float>(py) + 0.5f;
        if (cy < viewport.top || cy > viewport.top + viewport.height) {
            continue;
        }
        const float ndcY = 1.0f - (cy - viewport.top) / viewport.height * 2.0f;
        std::uint32_t* row = target + static_cast<std::size_t>(py) * targetStride;
        for (int px = x0; px < x1; ++px) {
            const float cx = static_cast<float>(px) + 0.5f;
            if (cx < viewport.left || cx > viewport.left + viewport.width) {
                continue;
            }
            const float ndcX = (cx - viewport.left) / viewport.width * 2.0f - 1.0f;
            const float rx = ndcX - tx;
            const float ry = ndcY - ty;
            const float qx = (d * rx - b * ry) / det;
            const float qy = (-c * rx + a * ry) / det;
            if (qx < -1.0f || qx > 1.0f || qy < -1.0f || qy > 1.0f) {
                continue;
            }
            const float u = (qx + 1.0f) * 0.5f;
            const float v = (1.0f - qy) * 0.5f;
            const Rgb rgb = bt709LimitedToRgb(sample(luma, u, v, 0), sample(chroma, u, v, 0),
                                              sample(chroma, u, v, 1));
            row[px] = packBgra(rgb);
        }
    }
}

Viewport fitViewport(int clientWidth, int clientHeight, int textureWidth, int textureHeight,
                     int rotationDegrees) {
    if (clientWidth <= 0 || clientHeight <= 0 || textureWidth < 1 || textureHeight < 1) {
        return {};
    }
    const bool upright = rotationDegrees % 180 == 0;
    const float aspect = upright ? static_cast<float>(textureWidth) / textureHeight
                                 : static_cast<float>(textureHeight) / textureWidth;
    const float cw = static_cast<float>(clientWidth);
    const float ch = static_cast<float>(clientHeight);
    if (cw / ch > aspect) {
        return Viewport{(cw - ch * aspect) * 0.5f, 0.0f, ch * aspect, ch};
    }
    return Viewport{0.0f, (ch - cw / aspect) * 0.5f, cw, cw / aspect};
}

}  // namespace platform
