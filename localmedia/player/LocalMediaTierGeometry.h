#pragma once

#include <array>
#include <optional>

#include "localmedia/player/LocalMediaOutputGeometry.h"

// The three resolution tiers of a local file's picture and their 16:9 (or
// 9:16) crops, worked out once per file from its first picture.
//
// Tiers, from the picture's w x h with truncating division and each side
// rounded down to even: ultra (w, h), high (3w/4, 3h/4), standard (w/2,
// h/2). A picture within 0.01 of 16:9 or 9:16 is not cropped. Otherwise a
// portrait tier keeps its width and crops its height to 9:16 when it is
// taller than that, or narrows to the widest 9:16 part (crop active) when
// it is wider; a landscape tier keeps its height and narrows to a width
// that is a multiple of 4 when it is wider than 16:9, or takes the tallest
// 16:9 part (crop active) when it is narrower. Offsets centre the crop and
// are even.
//
// Pure functions; no shared state.
namespace localmedia {

struct LocalMediaTierPlan {
    // Index 0 standard, 1 high, 2 ultra.
    std::array<LocalMediaOutputLayout, 3> tiers{};
    bool exact16x9 = false;
    bool landscape = false;
    int shortSide = 0;
    int longSide = 0;
};

// The plan for a width x height picture; nullopt when the size is beyond
// the player's limits (LocalMediaLimits) or a tier would not be a valid
// layout.
std::optional<LocalMediaTierPlan> planLocalMediaTiers(int width, int height);

}  // namespace localmedia
