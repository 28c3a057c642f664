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
    // The tiers (crop offsets: left = the aligned crop's, top = the even
    // crop's), the tier crop sizes (aligned lengths of the source, high and
    // standard tier, then their even lengths; all 0 for a 16:9 picture),
    // orientation, 16:9 flag and the coded short and long sides.
    media::ComputedGeometry computed;

    const media::SourceGeometry& tiers() const { return computed.tiers; }
    bool landscape() const { return computed.landscape; }
    bool is16x9() const { return computed.is16x9; }

    // `width` x `height` must be 1..4096 each (the parser refuses others).
    static AppleCableGeometry compute(int width, int height);
    // Width and height of every tier exchanged (a rotation); the crops stay.
    AppleCableGeometry rotated(int width, int height) const;
    // (width, height, even crop offset, aligned crop offset, aligned crop
    // length, even crop length) of `tier`: 2 source, 1 high, else standard.
    std::array<int, 6> outputForTier(int tier) const;
    // The process-wide values of `computed` (media::applyProcessGeometry:
    // source sides, 16:9 flag, tier crop sizes, orientation and
    // OutputGeometry of the current resolution tier).
    void publish() const;
};

}  // namespace receivers
