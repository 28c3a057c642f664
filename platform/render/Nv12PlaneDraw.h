#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/Nv12Rasterizer.h"

// The fast road of the cast view's drawing for the transforms the view
// actually uses: the quad turned by a multiple of 90 degrees about z. It is
// libyuv's chain: the luma plane scaled to the viewport's size, the chroma
// planes scaled at half that size (bilinear; split first, as libyuv's
// interleaved scaler rounds every value one step down), turned with libyuv
// where the quad is turned, then libyuv's limited-range BT.709 conversion
// (kYuvH709Constants) straight into the target.
//
// The result is the rasteriser's within a few steps per channel: libyuv's
// fixed-point conversion rounds apart from the pixel program's floats (up to
// 3 steps for the chroma of real pictures, more for colours near the edge of
// the gamut; near-black pixels, up to 2 steps, are not forced to black, while
// limited-range black is exactly black), the scalers' weights round apart from the sampler's, and
// libyuv scales up with the end pixels of each side on each other where the sampler puts pixel
// centres on each other (the picture moves by up to half a source pixel when the view is larger
// than the frame).
//
// Threads: pure functions over caller-owned memory; one scratch per thread.
namespace platform {

// Reusable planes of the fast road; they only grow.
struct Nv12DrawScratch {
    std::vector<std::uint8_t> luma;     // luma at the viewport's size
    std::vector<std::uint8_t> chromaU;  // the chroma texture's planes
    std::vector<std::uint8_t> chromaV;
    std::vector<std::uint8_t> u;  // chroma planes at half the viewport's size
    std::vector<std::uint8_t> v;
    std::vector<std::uint8_t> turnedLuma;
    std::vector<std::uint8_t> turnedU;
    std::vector<std::uint8_t> turnedV;
};

// Counter-clockwise quarter turns (0..3) of a model-view-projection matrix
// (row by row, as drawNv12Quad takes it) that only turns the quad about z;
// nullopt for any scale, shear, mirror, translation or perspective.
std::optional<int> quarterTurnsOf(const std::array<float, 16>& mvp);

// The pixels the rasteriser fills for `viewport` (those whose centre lies
// inside it), as a rectangle; nullopt when it is empty or not wholly inside
// the target.
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
std::optional<PixelRect> coveredPixels(const Viewport& viewport, int targetWidth, int targetHeight);

// Draws like rasterizeNv12Quad for an `mvp` that quarterTurnsOf accepts and
// a viewport wholly inside the target; returns false (drawing nothing)
// otherwise. Every pixel of coveredPixels(viewport) is written.
bool drawNv12QuadTurned(const TextureView& luma, const TextureView& chroma,
                        const std::array<float, 16>& mvp, const Viewport& viewport,
                        std::uint32_t* target, int targetWidth, int targetHeight, int targetStride,
                        Nv12DrawScratch& scratch);

// Draws the quad: drawNv12QuadTurned where it applies, rasterizeNv12Quad
// for every other matrix or viewport. Pixels outside the transformed quad
// or the viewport are left unchanged.
void drawNv12Quad(const TextureView& luma, const TextureView& chroma,
                  const std::array<float, 16>& mvp, const Viewport& viewport, std::uint32_t* target,
                  int targetWidth, int targetHeight, int targetStride, Nv12DrawScratch& scratch);

// Fills the target with `colour` where drawNv12Quad will not draw every
// pixel: around the viewport's pixels when the fast road applies (they are
// all drawn), everywhere otherwise.
void clearAroundQuad(const std::array<float, 16>& mvp, const Viewport& viewport,
                     std::uint32_t* target, int targetWidth, int targetHeight, int targetStride,
                     std::uint32_t colour);

}  // namespace platform
