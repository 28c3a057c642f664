#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/render/Nv12Rasterizer.h"

// The graphics device of the cast view, in software: plane textures the CPU
// writes (map with discard, row pitch), a swap chain whose back buffer is a
// 32-bit BGRA image of the window's size, and presentation, which makes the
// back buffer the last presented image (what a test reads back).
//
// Every creating step, each map and each present first asks the fault hook,
// so tests can make any step fail with the code they choose (an HRESULT-like
// signed value; 0 = success). Without a hook every step succeeds.
//
// Threads: one thread (the GUI thread) uses a device and all it created.
namespace platform {

enum class RenderStep {
    CreateDevice = 1,
    CreateSwapChain,
    GetBackBuffer,
    CreateRenderTarget,
    CompileVertexShader,
    CompilePixelShader,
    CreateVertexShader,
    CreatePixelShader,
    CreateInputLayout,
    CreateVertexBuffer,
    CreateConstantBuffer,
    CreateSampler,
    CreateTexture,
    CreateShaderView,
    Map,
    Present,
    ResizeBuffers,
};

// Returns 0 to let `step` succeed, or the failing result.
using RenderFaultHook = std::function<std::int32_t(RenderStep)>;

inline constexpr std::int32_t kRenderFail = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t kRenderDeviceRemoved = static_cast<std::int32_t>(0x887A0005u);

struct RenderTexture {
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::R8;
    int rowPitch = 0;
    std::vector<std::uint8_t> texels;

    TextureView view() const { return {texels.data(), width, height, rowPitch, format}; }
};

struct MappedTexture {
    std::uint8_t* data = nullptr;
    int rowPitch = 0;
};

class RenderSwapChain {
public:
    // `clientSize` returns the window's client area (width, height).
    explicit RenderSwapChain(std::function<std::pair<int, int>()> clientSize);

    // Resizes the back buffer to the window's current size.
    void resizeToWindow();
    std::uint32_t* backBuffer() { return back_.data(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // Makes the back buffer the presented image. The back buffer's contents
    // are undefined afterwards: it is drawn whole before the next present.
    void present();

    const std::vector<std::uint32_t>& lastPresented() const { return front_; }
    int presentedWidth() const { return frontWidth_; }
    int presentedHeight() const { return frontHeight_; }
    std::uint64_t presentCount() const { return presentCount_; }

private:
    std::function<std::pair<int, int>()> clientSize_;
    std::vector<std::uint32_t> back_;
    std::vector<std::uint32_t> front_;
    int width_ = 0;
    int height_ = 0;
    int frontWidth_ = 0;
    int frontHeight_ = 0;
    std::uint64_t presentCount_ = 0;
};

class RenderDevice {
public:
    explicit RenderDevice(RenderFaultHook hook) : hook_(std::move(hook)) {}

    // The hook's answer for `step` (0 without a hook).
    std::int32_t check(RenderStep step) const { return hook_ ? hook_(step) : 0; }

    // A texture of w x h texels with rows padded to a multiple of 64 bytes
    // (as GPU drivers pad theirs), or the failing code.
    std::int32_t createTexture(int width, int height, TextureFormat format,
                               std::unique_ptr<RenderTexture>* out) const;
    // Maps a texture for writing its whole contents.
    std::int32_t map(RenderTexture& texture, MappedTexture* out) const;

    // Why the device stopped working (0 while it works). Set by markRemoved.
    std::int32_t removedReason() const { return removedReason_; }
    void markRemoved(std::int32_t reason) { removedReason_ = reason; }

private:
    RenderFaultHook hook_;
    std::int32_t removedReason_ = 0;
};

}  // namespace platform
