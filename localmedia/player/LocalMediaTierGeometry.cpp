#include "localmedia/player/LocalMediaTierGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "localmedia/player/LocalMediaLimits.h"
#include "media/frames/OutputGeometry.h"

namespace localmedia {

namespace {

using media::evenSize;

// The crop of one portrait tier (T wide, U high).
LocalMediaOutputLayout portraitCrop(int T, int U) {
    LocalMediaOutputLayout l{T, U, 0, 0, 0, 0, 0};
    int k = 0;
    while (k < T && evenSize(static_cast<int>(16LL * (T - k) / 9)) > U) {
        ++k;
    }
    if (k >= 1) {
        // Wider than 9:16: the full height, narrowed.
        l.cropActive = 1;
        l.cropWidth = T - k;
        l.cropX = k / 2;
    } else {
        // Taller than 9:16: the full width, the middle rows.
        const int c = evenSize(static_cast<int>(16LL * T / 9));
        l.cropHeight = c;
        l.cropY = (U - c + 1) / 2;
    }
    return l;
}

// The crop of one landscape tier (T wide, U high).
LocalMediaOutputLayout landscapeCrop(int T, int U) {
    LocalMediaOutputLayout l{T, U, 0, 0, 0, 0, 0};
    int k = 0;
    int c = 0;
    int d = 0;
    for (; k < U; ++k) {
        const int x = static_cast<int>(16LL * (U - k) / 9);
        c = (x + 3) / 4 * 4;
        d = c - x;
        if (c <= T) {
            break;
        }
    }
    l.cropWidth = c;
    l.cropX = (T - c) / 2;
    // A width rounded up by 3 leaves the crop a little right of the middle;
    // moving it one chroma step left keeps it centred.
    if (d == 3 && l.cropX % 2 == 0) {
        l.cropX -= 2;
    }
    if (k >= 1) {
        // Narrower than 16:9: the full width, the middle rows.
        l.cropActive = 1;
        l.cropHeight = evenSize(U - k);
        l.cropY = (k + 1) / 2;
    }
    return l;
}

void normalise(LocalMediaOutputLayout& l) {
    if (l.cropWidth < 1) {
        l.cropWidth = l.width;
    }
    if (l.cropHeight < 1) {
        l.cropHeight = l.height;
    }
    l.cropWidth = evenSize(l.cropWidth);
    l.cropHeight = evenSize(l.cropHeight);
    l.cropX = evenSize(std::max(0, l.cropX));
    l.cropY = evenSize(std::max(0, l.cropY));
}

}  // namespace

std::optional<LocalMediaTierPlan> planLocalMediaTiers(int width, int height) {
    if (!isWithinLocalMediaSizeLimits(width, height)) {
        return std::nullopt;
    }
    const int W = evenSize(width);
    const int H = evenSize(height);
    LocalMediaTierPlan plan;
    const std::array<std::array<int, 2>, 3> sizes = {{
        {evenSize(width / 2), evenSize(height / 2)},
        {evenSize(3 * width / 4), evenSize(3 * height / 4)},
        {W, H},
    }};
    plan.landscape = W >= H;
    plan.shortSide = std::min(W, H);
    plan.longSide = std::max(W, H);
    const float ratio = static_cast<float>(W) / static_cast<float>(H);
    plan.exact16x9 = std::fabs(ratio - 0.5625f) < 0.01f || std::fabs(ratio - 1.7777778f) < 0.01f;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int T = sizes[i][0];
        const int U = sizes[i][1];
        LocalMediaOutputLayout l{T, U, 0, 0, T, U, 0};
        if (!plan.exact16x9) {
            l = plan.landscape ? landscapeCrop(T, U) : portraitCrop(T, U);
        }
        normalise(l);
        if (!isValidLocalMediaLayout(l)) {
            return std::nullopt;
        }
        plan.tiers[i] = l;
    }
    return plan;
}

}  // namespace localmedia
