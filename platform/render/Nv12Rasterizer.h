#pragma once

#include <array>
#include <cstdint>

// The drawing maths of the cast view, done in software in place of a
// Direct3D pixel pipeline: a full-window quad textured with an
// NV12 picture (luma plane R8, chroma plane R8G8 at half size), transformed
// by a model-view-projection matrix, drawn into a viewport of a 32-bit
// BGRA target with linear, clamped sampling and limited-range BT.709 maths.
//
// Quad: (-1,-1) uv (0,1), (-1,1) uv (0,0), (1,-1) uv (1,1), (1,1) uv (1,0).
//
// Threads: pure functions; no shared state.
namespace platform {

enum class TextureFormat { R8 = 1, R8G8 };

// One plane as the renderer samples it: rowPitch bytes per row, 1 (R8) or 2
// (R8G8) bytes per texel.
struct TextureView {
    const std::uint8_t* texels = nullptr;
    int width = 0;
    int height = 0;
    int rowPitch = 0;
    TextureFormat format = TextureFormat::R8;
};

struct Viewport {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

struct Rgb {
    float r = 0;
    float g = 0;
    float b = 0;
};

// The pixel program: limited-range BT.709 to RGB, clamped to 0..1; a pixel
// whose largest channel is below 0.01 is exactly black.
Rgb bt709LimitedToRgb(float y, float u, float v);

// 0xFFRRGGBB of an RGB colour (rounded to the nearest 8-bit value).
std::uint32_t packBgra(const Rgb& rgb);

// Draws the quad pixel by pixel, as the pixel pipeline does: any matrix, two
// bilinear samples and the pixel program per pixel. This is the reference
// and the road for matrices drawNv12Quad has no faster road for. `mvp` is
// written row by row (element r, c at 4r + c) and applied as MVP x
// (x, y, z, 1). Pixels outside the transformed quad or the viewport are left
// unchanged. `target` has targetStride pixels a row.
void rasterizeNv12Quad(const TextureView& luma, const TextureView& chroma,
                       const std::array<float, 16>& mvp, const Viewport& viewport,
                       std::uint32_t* target, int targetWidth, int targetHeight, int targetStride);

// The aspect-fit viewport of a frame in a client area: the picture's aspect
// is width / height, or height / width when rotated by 90 or 270 degrees.
Viewport fitViewport(int clientWidth, int clientHeight, int textureWidth, int textureHeight,
                     int rotationDegrees);

}  // namespace platform
