#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/Nv12Rasterizer.h"

// The fast road of the cast view's drawing for the transforms the view
// actually uses: the quad turned by a multiple of 90 degrees about z. The
// planes are scaled with libyuv (bilinear, centre-aligned, as the linear
// sampler reads them) to the viewport's size, turned with libyuv, and
// converted row by row with the pixel program's own arithmetic
// (bt709LimitedToRgb, packBgra) in a loop the compiler vectorises.
//
// The result is the rasteriser's within a few steps per channel: the
// scalers' weights round apart from the sampler's, and libyuv scales up with
// the end pixels of each side on each other where the sampler puts pixel
// centres on each other (the picture moves by up to half a source pixel
// when the view is larger than the frame). Uniform areas come out bit for
// bit the same, the black rule included.
//
// Threads: pure functions over caller-owned memory; one scratch per thread.
namespace platform {

// Reusable planes of the fast road; they only grow.
struct Nv12DrawScratch {
    std::vector<std::uint8_t> luma;
    std::vector<std::uint8_t> chromaU;  // the chroma texture's planes
    std::vector<std::uint8_t> chromaV;
    std::vector<std::uint8_t> u;  // chroma planes at the viewport's size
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

// Limited-range BT.709 of full-resolution planes into 0xFFRRGGBB pixels, as
// packBgra(bt709LimitedToRgb(y, u, v)) per pixel.
void convertPlanesToBgra(const std::uint8_t* y, int yStride, const std::uint8_t* u, int uStride,
                         const std::uint8_t* v, int vStride, std::uint32_t* target,
                         int targetStride, int width, int height);

}  // namespace platform
