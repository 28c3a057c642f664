/*
 * Fits a frame into nine tenths of the available screen, less 35 in height, keeping its aspect
 * ratio and at least 1 in each direction.
 */
#include "media/frames/WindowSizing.h"

#include <algorithm>
#include <cmath>

namespace media {

namespace {
int roundAtLeastOne(double v) {
    const long r = std::lround(v);  // half away from zero
    return r < 1 ? 1 : static_cast<int>(r);
}
}  // namespace

std::optional<WindowSize> windowSizeForFrame(int availableWidth, int availableHeight,
                                             int frameWidth, int frameHeight) {
    if (availableWidth <= 0 || availableHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) {
        return std::nullopt;
    }
    const int maxW = std::max(1, availableWidth * 9 / 10);
    // The floor of 36 keeps maxH at 1 or more after the subtraction.
    const int maxH = std::max(36, availableHeight * 9 / 10) - 35;
    const bool wideFrame = frameWidth >= frameHeight;
    const bool wideScreen = availableWidth >= availableHeight;
    const double w = frameWidth;
    const double h = frameHeight;
    if (wideFrame == wideScreen) {
        // On a 1920 x 1080 screen the limits are 1728 x 937, so a 1920 x 1080 frame becomes 1666 x
        // 937.
        const double scale = std::min(maxW / w, maxH / h);
        return WindowSize{roundAtLeastOne(w * scale), roundAtLeastOne(h * scale)};
    }
    // With opposite orientations a single side decides: on that same screen a 1080 x 1920 frame
    // becomes 527 x 937.
    if (!wideFrame) {
        return WindowSize{roundAtLeastOne(maxH * w / h), std::max(1, maxH)};
    }
    return WindowSize{std::max(1, maxW), roundAtLeastOne(maxW * h / w)};
}

}  // namespace media
