#pragma once

#include <optional>

// The preview-window size for a frame on a screen of a given available size
// (the window-sizing request that every source uses).
namespace media {

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

// availableWidth x availableHeight is the screen's available geometry. Returns
// nullopt when a size is not positive.
std::optional<WindowSize> windowSizeForFrame(int availableWidth, int availableHeight,
                                             int frameWidth, int frameHeight);

}  // namespace media
