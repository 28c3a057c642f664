#pragma once

#include <array>

#include "media/frames/OutputGeometry.h"

// Geometry of an iPhone cable cast, from the picture size the phone reports
// in its first video format descriptor: the coded size (each side rounded up
// to a multiple of 4), the three output tiers (source; high with a short
// side of 1080; standard with 360), whether the picture is already 16:9, and
// for each tier the 16:9 crop of its long side in two forms: an even crop
// (length rounded down to even, offset rounded up) and an aligned crop
// (length rounded up to a multiple of 4, offset pulled back to stay inside).
//
// compute() and rotated() are pure; publish() writes the process-wide values
// the renderer, the camera and the live stream read.
//
// Threads: any; publish() writes OutputGeometry under the frame-data lock.
namespace receivers {

struct AppleCableGeometry {
    int reportedWidth = 0;
    int reportedHeight = 0;
    int codedWidth = 0;
    int codedHeight = 0;
    bool landscape = false;
    bool is16x9 = false;
    // Crop offsets per tier: left = the aligned crop's offset, top = the
    // even crop's offset.
    media::SourceGeometry tiers;
    // Aligned crop lengths of the source, high and standard tier, then
    // their even crop lengths (all 0 for a 16:9 picture).
    std::array<int, 6> tierCropSizes{};

    // `width` x `height` must be 1..4096 each (the parser refuses others).
    static AppleCableGeometry compute(int width, int height);
    // Width and height of every tier exchanged (a rotation); the crops stay.
    AppleCableGeometry rotated(int width, int height) const;
    // (width, height, even crop offset, aligned crop offset, aligned crop
    // length, even crop length) of `tier`: 2 source, 1 high, else standard.
    std::array<int, 6> outputForTier(int tier) const;
    // Source sides, the 16:9 flag, the tier crop sizes and OutputGeometry
    // of the current resolution tier.
    void publish() const;
};

}  // namespace receivers
