#pragma once

#include <array>
#include <atomic>
#include <optional>

#include "media/frames/OutputGeometry.h"

// Geometry of an Android session: from the phone's reported screen size, the
// decoder's coded size, the three output tiers (source, high, standard) with
// their 16:9 crop offsets and crop sizes, and whether the source is already
// 16:9. The computation is pure; publish() writes the process-wide values
// the renderer, the camera and the live stream read.
//
// Threads: compute/rotated anywhere; publish() on the receiver's thread
// (OutputGeometry is written under the frame-data lock).
namespace receivers {

// The rounded size of the current cast (padded to multiples of 4); 0 x 0
// while no phone size is known. Cleared by the shell's cast-state reset.
extern std::atomic<int> sourceFrameWidth;
extern std::atomic<int> sourceFrameHeight;

struct AndroidSessionGeometry {
    // Bounds of a reported side and of the pixel count; a message outside
    // them is ignored (the sizes derived from it would overflow the frame
    // buffers and the integer maths).
    static constexpr int kMaxSide = 4096;
    static constexpr long long kMaxPixels = 16777216;

    int codedWidth = 0;
    int codedHeight = 0;
    media::SourceGeometry tiers;
    // landscapeCropWidth of the source, high and standard tier, then their
    // portraitCropHeight (all 0 for a 16:9 source).
    std::array<int, 6> tierCropSizes{};
    bool is16x9 = false;

    // nullopt when a side is below 1 or above kMaxSide or the pixel count
    // exceeds kMaxPixels.
    static std::optional<AndroidSessionGeometry> compute(int deviceWidth, int deviceHeight);

    // Width and height of every tier exchanged (a phone rotation); coded
    // size, crops and the 16:9 flag stay.
    AndroidSessionGeometry rotated() const;

    // (width, height, cropTop, cropLeft, landscapeCropWidth,
    // portraitCropHeight) of `tier`: 2 source, 1 high, else standard.
    std::array<int, 6> outputForTier(int tier) const;

    // Writes sourceFrameWidth/Height (when `frameSize`), the 16:9 flag, the
    // tier crop sizes and OutputGeometry of the current resolution tier.
    void publish(bool frameSize) const;
};

// The value rounded up to a multiple of 4.
int roundUpTo4(int value);

}  // namespace receivers
