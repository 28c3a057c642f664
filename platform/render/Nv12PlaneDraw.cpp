#include "platform/render/Nv12PlaneDraw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <libyuv/planar_functions.h>
#include <libyuv/rotate.h>
#include <libyuv/scale.h>

namespace platform {

namespace {

bool near(float value, float expected) {
    return std::fabs(value - expected) < 1e-4f;
}

std::uint8_t* grown(std::vector<std::uint8_t>& buffer, std::size_t bytes) {
    if (buffer.size() < bytes) {
        buffer.resize(bytes);
    }
    return buffer.data();
}

// One row of the pixel program. The operations are bt709LimitedToRgb's and
// packBgra's, in their order, so that the results are the same bit for bit;
// written without branches so that it vectorises (the AVX2 clone is chosen
// at load time where the processor has it).
__attribute__((target_clones("avx2", "default"))) void convertRow(const std::uint8_t* __restrict y,
                                                                  const std::uint8_t* __restrict u,
                                                                  const std::uint8_t* __restrict v,
                                                                  std::uint32_t* __restrict out,
                                                                  int count) {
    for (int i = 0; i < count; ++i) {
        const float Y =
            (static_cast<float>(y[i]) * (1.0f / 255.0f) - 0.0625f) * 1.1643835616438356f;
        const float U = (static_cast<float>(u[i]) * (1.0f / 255.0f) - 0.5f) * 1.1383928571428572f;
        const float V = (static_cast<float>(v[i]) * (1.0f / 255.0f) - 0.5f) * 1.1383928571428572f;
        float r = Y + 1.5748f * V;
        float g = Y - 0.1873f * U - 0.4681f * V;
        float b = Y + 1.8556f * U;
        r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
        g = g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : g);
        b = b < 0.0f ? 0.0f : (b > 1.0f ? 1.0f : b);
        const float largest = r > g ? (r > b ? r : b) : (g > b ? g : b);
        // Values are within 0..1, so the int conversion rounds as packBgra's.
        const auto r8 = static_cast<std::uint32_t>(static_cast<std::int32_t>(r * 255.0f + 0.5f));
        const auto g8 = static_cast<std::uint32_t>(static_cast<std::int32_t>(g * 255.0f + 0.5f));
        const auto b8 = static_cast<std::uint32_t>(static_cast<std::int32_t>(b * 255.0f + 0.5f));
        const std::uint32_t pixel = 0xFF000000u | (r8 << 16) | (g8 << 8) | b8;
        out[i] = largest < 0.01f ? 0xFF000000u : pixel;
    }
}

}  // namespace

std::optional<int> quarterTurnsOf(const std::array<float, 16>& m) {
    // Clip position = M x (x, y, 0, 1): the z column does not matter; the
    // rest must be a rotation of the xy plane by a right angle.
    if (!near(m[3], 0) || !near(m[7], 0) || !near(m[12], 0) || !near(m[13], 0) || !near(m[15], 1)) {
        return std::nullopt;
    }
    struct Turn {
        float a, b, c, d;
        int turns;
    };
    // [a b; c d] of a counter-clockwise turn by 0, 90, 180 and 270 degrees.
    constexpr Turn kTurns[] = {
        {1, 0, 0, 1, 0}, {0, -1, 1, 0, 1}, {-1, 0, 0, -1, 2}, {0, 1, -1, 0, 3}};
    for (const Turn& t : kTurns) {
        if (near(m[0], t.a) && near(m[1], t.b) && near(m[4], t.c) && near(m[5], t.d)) {
            return t.turns;
        }
    }
    return std::nullopt;
}

std::optional<PixelRect> coveredPixels(const Viewport& viewport, int targetWidth,
                                       int targetHeight) {
    if (!(viewport.width > 0) || !(viewport.height > 0)) {
        return std::nullopt;
    }
    // A pixel is drawn when its centre (p + 0.5) lies within the viewport.
    const int left = static_cast<int>(std::ceil(viewport.left - 0.5f));
    const int top = static_cast<int>(std::ceil(viewport.top - 0.5f));
    const int right = static_cast<int>(std::floor(viewport.left + viewport.width - 0.5f));
    const int bottom = static_cast<int>(std::floor(viewport.top + viewport.height - 0.5f));
    if (right < left || bottom < top || left < 0 || top < 0 || right >= targetWidth ||
        bottom >= targetHeight) {
        return std::nullopt;
    }
    return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

void convertPlanesToBgra(const std::uint8_t* y, int yStride, const std::uint8_t* u, int uStride,
                         const std::uint8_t* v, int vStride, std::uint32_t* target,
                         int targetStride, int width, int height) {
    for (int row = 0; row < height; ++row) {
        convertRow(y + static_cast<std::ptrdiff_t>(row) * yStride,
                   u + static_cast<std::ptrdiff_t>(row) * uStride,
                   v + static_cast<std::ptrdiff_t>(row) * vStride,
                   target + static_cast<std::ptrdiff_t>(row) * targetStride, width);
    }
}

bool drawNv12QuadTurned(const TextureView& luma, const TextureView& chroma,
                        const std::array<float, 16>& mvp, const Viewport& viewport,
                        std::uint32_t* target, int targetWidth, int targetHeight, int targetStride,
                        Nv12DrawScratch& scratch) {
    if (luma.texels == nullptr || chroma.texels == nullptr || target == nullptr ||
        luma.format != TextureFormat::R8 || chroma.format != TextureFormat::R8G8 ||
        luma.width < 1 || luma.height < 1 || chroma.width < 1 || chroma.height < 1 ||
        luma.rowPitch < luma.width || chroma.rowPitch < 2 * chroma.width) {
        return false;
    }
    const std::optional<int> turns = quarterTurnsOf(mvp);
    const std::optional<PixelRect> rect = coveredPixels(viewport, targetWidth, targetHeight);
    if (!turns || !rect) {
        return false;
    }
    // The picture before its turn: the viewport's size, sides swapped for
    // a quarter or three-quarter turn.
    const bool sideways = (*turns & 1) != 0;
    const int width = sideways ? rect->height : rect->width;
    const int height = sideways ? rect->width : rect->height;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);

    const std::uint8_t* y = luma.texels;
    int yStride = luma.rowPitch;
    if (width != luma.width || height != luma.height) {
        std::uint8_t* scaled = grown(scratch.luma, pixels);
        libyuv::ScalePlane(luma.texels, luma.rowPitch, luma.width, luma.height, scaled, width,
                           width, height, libyuv::kFilterBilinear);
        y = scaled;
        yStride = width;
    }
    // Chroma is split at its own (half) size, which is the cheaper place,
    // then each plane is scaled to the picture's size.
    const std::size_t chromaPixels =
        static_cast<std::size_t>(chroma.width) * static_cast<std::size_t>(chroma.height);
    std::uint8_t* chromaU = grown(scratch.chromaU, chromaPixels);
    std::uint8_t* chromaV = grown(scratch.chromaV, chromaPixels);
    libyuv::SplitUVPlane(chroma.texels, chroma.rowPitch, chromaU, chroma.width, chromaV,
                         chroma.width, chroma.width, chroma.height);
    const std::uint8_t* u = chromaU;
    const std::uint8_t* v = chromaV;
    int uvStride = chroma.width;
    if (width != chroma.width || height != chroma.height) {
        std::uint8_t* fullU = grown(scratch.u, pixels);
        std::uint8_t* fullV = grown(scratch.v, pixels);
        libyuv::ScalePlane(chromaU, chroma.width, chroma.width, chroma.height, fullU, width, width,
                           height, libyuv::kFilterBilinear);
        libyuv::ScalePlane(chromaV, chroma.width, chroma.width, chroma.height, fullV, width, width,
                           height, libyuv::kFilterBilinear);
        u = fullU;
        v = fullV;
        uvStride = width;
    }
    if (*turns != 0) {
        // libyuv turns clockwise; the matrix turns counter-clockwise.
        constexpr libyuv::RotationMode kModes[] = {libyuv::kRotate0, libyuv::kRotate270,
                                                   libyuv::kRotate180, libyuv::kRotate90};
        const libyuv::RotationMode mode = kModes[*turns];
        const int turnedStride = rect->width;
        std::uint8_t* turnedY = grown(scratch.turnedLuma, pixels);
        std::uint8_t* turnedU = grown(scratch.turnedU, pixels);
        std::uint8_t* turnedV = grown(scratch.turnedV, pixels);
        if (libyuv::RotatePlane(y, yStride, turnedY, turnedStride, width, height, mode) != 0 ||
            libyuv::RotatePlane(u, uvStride, turnedU, turnedStride, width, height, mode) != 0 ||
            libyuv::RotatePlane(v, uvStride, turnedV, turnedStride, width, height, mode) != 0) {
            return false;
        }
        y = turnedY;
        u = turnedU;
        v = turnedV;
        yStride = turnedStride;
        uvStride = turnedStride;
    }
    convertPlanesToBgra(y, yStride, u, uvStride, v, uvStride,
                        target + static_cast<std::ptrdiff_t>(rect->top) * targetStride + rect->left,
                        targetStride, rect->width, rect->height);
    return true;
}

void clearAroundQuad(const std::array<float, 16>& mvp, const Viewport& viewport,
                     std::uint32_t* target, int targetWidth, int targetHeight, int targetStride,
                     std::uint32_t colour) {
    if (target == nullptr || targetWidth <= 0 || targetHeight <= 0) {
        return;
    }
    const auto fill = [&](int left, int top, int width, int height) {
        for (int row = top; row < top + height; ++row) {
            std::fill_n(target + static_cast<std::ptrdiff_t>(row) * targetStride + left, width,
                        colour);
        }
    };
    const std::optional<PixelRect> rect = coveredPixels(viewport, targetWidth, targetHeight);
    if (!quarterTurnsOf(mvp) || !rect) {
        fill(0, 0, targetWidth, targetHeight);
        return;
    }
    fill(0, 0, targetWidth, rect->top);
    fill(0, rect->top + rect->height, targetWidth, targetHeight - rect->top - rect->height);
    fill(0, rect->top, rect->left, rect->height);
    fill(rect->left + rect->width, rect->top, targetWidth - rect->left - rect->width, rect->height);
}

void drawNv12Quad(const TextureView& luma, const TextureView& chroma,
                  const std::array<float, 16>& mvp, const Viewport& viewport, std::uint32_t* target,
                  int targetWidth, int targetHeight, int targetStride, Nv12DrawScratch& scratch) {
    if (!drawNv12QuadTurned(luma, chroma, mvp, viewport, target, targetWidth, targetHeight,
                            targetStride, scratch)) {
        rasterizeNv12Quad(luma, chroma, mvp, viewport, target, targetWidth, targetHeight,
                          targetStride);
    }
}

}  // namespace platform
