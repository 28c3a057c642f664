/*
 * Draws an NV12 picture as a chain of whole-plane libyuv steps when the matrix is a plain quarter
 * turn and the viewport lies inside the target, and hands every other case to the per-pixel
 * rasteriser. quarterTurnsOf() and coveredPixels() decide which road applies. drawNv12QuadTurned()
 * and clearAroundQuad() both ask these two, and must keep doing so: the clear leaves out exactly
 * the rectangle that the draw will fill. Intermediate planes live in the caller's scratch, so
 * steady drawing at one size allocates nothing new.
 */
#include "platform/render/Nv12PlaneDraw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>
#include <libyuv/rotate.h>
#include <libyuv/scale.h>

namespace platform {

namespace {

// The tolerance takes in the rounding of matrices built from sines and cosines, where a zero may
// come out as about 4e-8. A NaN is near nothing, so such a matrix is refused.
bool near(float value, float expected) {
    return std::fabs(value - expected) < 1e-4f;
}

// The content is scrap between draws, so a buffer may be larger than asked for and hold old bytes.
// The pointer is good until the same buffer grows again.
std::uint8_t* grown(std::vector<std::uint8_t>& buffer, std::size_t bytes) {
    if (buffer.size() < bytes) {
        buffer.resize(bytes);
    }
    return buffer.data();
}

}  // namespace

// The elements m[8] to m[11] produce only the depth, which has no effect on a flat picture, and
// are not looked at.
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
    // The second row, for example, maps (x, y) to (-y, x), so the right end of the x axis goes to
    // the top. A mirror such as {-1, 0, 0, 1} matches no row.
    for (const Turn& t : kTurns) {
        if (near(m[0], t.a) && near(m[1], t.b) && near(m[4], t.c) && near(m[5], t.d)) {
            return t.turns;
        }
    }
    return std::nullopt;
}

std::optional<PixelRect> coveredPixels(const Viewport& viewport, int targetWidth,
                                       int targetHeight) {
    // Written as a negated comparison so that a NaN size is refused as well.
    if (!(viewport.width > 0) || !(viewport.height > 0)) {
        return std::nullopt;
    }
    // A pixel is drawn when its centre (p + 0.5) lies within the viewport.
    const int left = static_cast<int>(std::ceil(viewport.left - 0.5f));
    const int top = static_cast<int>(std::ceil(viewport.top - 0.5f));
    // Both ends are inclusive. With left 10 and width 20 the columns run from ceil(9.5) = 10 to
    // floor(29.5) = 29, which makes 20 pixels. With left 10.5 they run from 10 to 30, as both
    // outer centres lie exactly on the edge.
    const int right = static_cast<int>(std::floor(viewport.left + viewport.width - 0.5f));
    const int bottom = static_cast<int>(std::floor(viewport.top + viewport.height - 0.5f));
    // A viewport that sticks out is refused, not clipped, because the planes are scaled to the
    // whole rectangle and then written without any clipping.
    if (right < left || bottom < top || left < 0 || top < 0 || right >= targetWidth ||
        bottom >= targetHeight) {
        return std::nullopt;
    }
    return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

bool drawNv12QuadTurned(const TextureView& luma, const TextureView& chroma,
                        const std::array<float, 16>& mvp, const Viewport& viewport,
                        std::uint32_t* target, int targetWidth, int targetHeight, int targetStride,
                        Nv12DrawScratch& scratch) {
    // Row pitches are in bytes and an R8G8 texel takes two, hence the factor for the chroma.
    // Everything is checked before the first write to the target.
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
    // a quarter or three-quarter turn. Its chroma is half of that, rounded
    // up, as libyuv's conversions read it for odd sides.
    const bool sideways = (*turns & 1) != 0;
    // For a 1080x1920 rectangle and one quarter turn, the picture is scaled to 1920x1080 with
    // 960x540 chroma, and only then turned.
    const int width = sideways ? rect->height : rect->width;
    const int height = sideways ? rect->width : rect->height;
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;

    const std::uint8_t* y = luma.texels;
    int yStride = luma.rowPitch;
    // At equal size the texture's own memory is read directly, with its own pitch; a scaled copy
    // is packed without gaps.
    if (width != luma.width || height != luma.height) {
        std::uint8_t* scaled =
            grown(scratch.luma, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        libyuv::ScalePlane(luma.texels, luma.rowPitch, luma.width, luma.height, scaled, width,
                           width, height, libyuv::kFilterBilinear);
        y = scaled;
        yStride = width;
    }
    auto* out = reinterpret_cast<std::uint8_t*>(
        target + static_cast<std::ptrdiff_t>(rect->top) * targetStride + rect->left);
    // targetStride counts pixels, while libyuv wants bytes.
    const int outStride = targetStride * 4;
    const bool chromaScaled = chromaWidth != chroma.width || chromaHeight != chroma.height;
    // libyuv's ARGB is 0xAARRGGBB in a little-endian word: our pixel.
    if (*turns == 0 && !chromaScaled) {
        // Chroma of the right size can stay interleaved, which saves the split. The luma may still
        // have been scaled above.
        return libyuv::NV12ToARGBMatrix(y, yStride, chroma.texels, chroma.rowPitch, out, outStride,
                                        &libyuv::kYuvH709Constants, rect->width, rect->height) == 0;
    }
    // The chroma is split and each plane scaled at half size: libyuv's
    // interleaved scaler (UVScale) rounds every value down by one step.
    const std::size_t sourceChroma =
        static_cast<std::size_t>(chroma.width) * static_cast<std::size_t>(chroma.height);
    std::uint8_t* splitU = grown(scratch.chromaU, sourceChroma);
    std::uint8_t* splitV = grown(scratch.chromaV, sourceChroma);
    libyuv::SplitUVPlane(chroma.texels, chroma.rowPitch, splitU, chroma.width, splitV, chroma.width,
                         chroma.width, chroma.height);
    // From here y, u and v with their strides name the latest stage of each plane: split, then
    // scaled, then turned. A step that is skipped leaves them as they were.
    const std::uint8_t* u = splitU;
    const std::uint8_t* v = splitV;
    int uvStride = chroma.width;
    if (chromaScaled) {
        const std::size_t scaledChroma =
            static_cast<std::size_t>(chromaWidth) * static_cast<std::size_t>(chromaHeight);
        std::uint8_t* scaledU = grown(scratch.u, scaledChroma);
        std::uint8_t* scaledV = grown(scratch.v, scaledChroma);
        libyuv::ScalePlane(splitU, chroma.width, chroma.width, chroma.height, scaledU, chromaWidth,
                           chromaWidth, chromaHeight, libyuv::kFilterBilinear);
        libyuv::ScalePlane(splitV, chroma.width, chroma.width, chroma.height, scaledV, chromaWidth,
                           chromaWidth, chromaHeight, libyuv::kFilterBilinear);
        u = scaledU;
        v = scaledV;
        uvStride = chromaWidth;
    }
    if (*turns != 0) {
        // libyuv turns clockwise; the matrix turns counter-clockwise.
        constexpr libyuv::RotationMode kModes[] = {libyuv::kRotate0, libyuv::kRotate270,
                                                   libyuv::kRotate180, libyuv::kRotate90};
        const libyuv::RotationMode mode = kModes[*turns];
        // After a sideways turn the chroma rows are as long as the columns were. This equals half
        // of rect->width rounded up, which is what the final conversion reads per row.
        const int turnedChromaWidth = sideways ? chromaHeight : chromaWidth;
        const std::size_t chromaPixels =
            static_cast<std::size_t>(chromaWidth) * static_cast<std::size_t>(chromaHeight);
        std::uint8_t* turnedY =
            grown(scratch.turnedLuma,
                  static_cast<std::size_t>(rect->width) * static_cast<std::size_t>(rect->height));
        std::uint8_t* turnedU = grown(scratch.turnedU, chromaPixels);
        std::uint8_t* turnedV = grown(scratch.turnedV, chromaPixels);
        // Takes the size before the turn, but the target stride after it. The turned planes are
        // separate buffers because source and destination must not overlap.
        if (libyuv::RotatePlane(y, yStride, turnedY, rect->width, width, height, mode) != 0 ||
            libyuv::RotatePlane(u, uvStride, turnedU, turnedChromaWidth, chromaWidth, chromaHeight,
                                mode) != 0 ||
            libyuv::RotatePlane(v, uvStride, turnedV, turnedChromaWidth, chromaWidth, chromaHeight,
                                mode) != 0) {
            // The target is still untouched at this point, so the caller can fall back to the
            // rasteriser.
            return false;
        }
        y = turnedY;
        yStride = rect->width;
        u = turnedU;
        v = turnedV;
        uvStride = turnedChromaWidth;
    }
    return libyuv::I420ToARGBMatrix(y, yStride, u, uvStride, v, uvStride, out, outStride,
                                    &libyuv::kYuvH709Constants, rect->width, rect->height) == 0;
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
    // The rasteriser may leave any pixel undrawn, for instance in the corners around a quad turned
    // by 45 degrees, so the whole target needs the colour.
    if (!quarterTurnsOf(mvp) || !rect) {
        fill(0, 0, targetWidth, targetHeight);
        return;
    }
    // Four bands that do not overlap. For a 100x80 target and a 60x40 rectangle at (10, 20): rows
    // 0 to 19, rows 60 to 79, then beside the rectangle 10 columns on the left and 30 from column
    // 70 on. A band of no width or height fills nothing.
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
