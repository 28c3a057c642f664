/*
 * Keeps the swap chain's pixels and the plane textures in ordinary vectors, so creating, mapping
 * and presenting come down to sizing, filling and swapping memory. The constructor and
 * resizeToWindow ask for the window's size; present goes on with the size stored then until
 * resizeToWindow runs again. The texture calls ask the fault hook before they touch their output,
 * so a failing call leaves it as it was.
 */
#include "platform/render/RenderDevice.h"

#include <algorithm>

namespace platform {

RenderSwapChain::RenderSwapChain(std::function<std::pair<int, int>()> clientSize)
    : clientSize_(std::move(clientSize)) {
    resizeToWindow();
}

void RenderSwapChain::resizeToWindow() {
    const auto [w, h] = clientSize_ ? clientSize_() : std::pair<int, int>{0, 0};
    // A negative size counts as 0, which leaves an empty back buffer.
    width_ = std::max(0, w);
    height_ = std::max(0, h);
    back_.assign(static_cast<std::size_t>(width_) * height_, 0xFF000000u);
}

void RenderSwapChain::present() {
    // The back buffer is drawn whole before every present, so the buffers
    // swap instead of copying; the new back buffer takes the window's size.
    front_.swap(back_);
    back_.resize(static_cast<std::size_t>(width_) * height_, 0xFF000000u);
    frontWidth_ = width_;
    frontHeight_ = height_;
    ++presentCount_;
}

std::int32_t RenderDevice::createTexture(int width, int height, TextureFormat format,
                                         std::unique_ptr<RenderTexture>* out) const {
    if (const std::int32_t hr = check(RenderStep::CreateTexture); hr != 0) {
        return hr;
    }
    if (width < 1 || height < 1) {
        return kRenderFail;
    }
    auto texture = std::make_unique<RenderTexture>();
    texture->width = width;
    texture->height = height;
    texture->format = format;
    const int bytes = width * (format == TextureFormat::R8G8 ? 2 : 1);
    // Rounds up to a multiple of 64: 100 R8G8 texels take 200 bytes, and 263 / 64 * 64 gives 256.
    texture->rowPitch = (bytes + 63) / 64 * 64;
    texture->texels.assign(static_cast<std::size_t>(texture->rowPitch) * height, 0);
    *out = std::move(texture);
    return 0;
}

std::int32_t RenderDevice::map(RenderTexture& texture, MappedTexture* out) const {
    if (const std::int32_t hr = check(RenderStep::Map); hr != 0) {
        return hr;
    }
    out->data = texture.texels.data();
    out->rowPitch = texture.rowPitch;
    return 0;
}

}  // namespace platform
