/*
 * Turns a reported picture size into the coded size, three output tiers and their 16:9 crops.
 * compute() rounds the sides, scales the long side for the high and standard tiers and, unless the
 * picture is already near 16:9, runs cropFor() once per tier. rotated() works on a finished
 * geometry, so it needs one made by compute(). publish() is the step that writes shared state.
 */
#include "receivers/applecable/AppleCableGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "media/frames/FrameExchange.h"

namespace receivers {
namespace {

int roundUp4(int x) {
    return x % 4 == 0 ? x : x / 4 * 4 + 4;
}

struct Crop {
    int evenOffset = 0;
    int alignedOffset = 0;
    int alignedLength = 0;
    int evenLength = 0;
};

// The 16:9 crop of the long side `l` of a tier whose short side is `s`.
Crop cropFor(int s, int l) {
    // For s = 1180 and l = 2556, x is 2097: the even crop is 2096 long at offset 230, the aligned
    // crop 2100 long at offset 226.
    Crop c;
    const int x = s * 16 / 9;
    c.evenLength = x / 2 * 2;
    const int evenSpare = l - c.evenLength;
    c.evenOffset = evenSpare >= 0 ? (evenSpare + 1) / 2 : evenSpare / 2;
    const int remainder = x % 4 == 0 ? 0 : 4 - x % 4;
    c.alignedLength = x + remainder;
    int offset = (l - c.alignedLength) / 2;
    const bool odd = offset % 2 != 0;
    if ((remainder == 1 || remainder == 2) && odd) {
        offset -= 1;
    } else if (remainder == 3) {
        offset -= odd ? 1 : 2;
    }
    c.alignedOffset = offset;
    return c;
}

}  // namespace

AppleCableGeometry AppleCableGeometry::compute(int width, int height) {
    AppleCableGeometry g;
    g.reportedWidth = width;
    g.reportedHeight = height;
    const int cw = roundUp4(width);
    const int ch = roundUp4(height);
    g.codedWidth = cw;
    g.codedHeight = ch;
    const int s = std::min(cw, ch);
    const int lg = std::max(cw, ch);
    g.computed.shortSide = s;
    g.computed.longSide = lg;
    g.computed.landscape = ch < cw;
    media::SourceGeometry& t = g.computed.tiers;
    t.sourceWidth = cw;
    t.sourceHeight = ch;
    // `s` is at least 4 for valid input, so the division holds. Coded 1172x2532 gives 2333,
    // rounded up to 2336, and 777, rounded up to 780.
    const int highLong = roundUp4(lg * 1080 / s);
    const int standardLong = roundUp4(lg * 360 / s);
    if (g.computed.landscape) {
        t.highWidth = highLong;
        t.highHeight = 1080;
        t.standardWidth = standardLong;
        t.standardHeight = 360;
    } else {
        t.highWidth = 1080;
        t.highHeight = highLong;
        t.standardWidth = 360;
        t.standardHeight = standardLong;
    }
    const float ratio = static_cast<float>(s) / static_cast<float>(lg);
    // The tolerance absorbs the rounding to multiples of 4: 750x1334 is coded 752x1336, a ratio of
    // about 0.5629, and still counts as 16:9. The early return leaves the crops at their defaults.
    if (std::fabs(ratio - 0.5625f) < 0.01f) {
        g.computed.is16x9 = true;
        return g;
    }
    const Crop source = cropFor(s, lg);
    const Crop high = cropFor(1080, highLong);
    const Crop standard = cropFor(360, standardLong);
    t.sourceCropLeft = source.alignedOffset;
    t.sourceCropTop = source.evenOffset;
    t.highCropLeft = high.alignedOffset;
    t.highCropTop = high.evenOffset;
    t.standardCropLeft = standard.alignedOffset;
    t.standardCropTop = standard.evenOffset;
    g.computed.tierCropSizes = {source.alignedLength, high.alignedLength, standard.alignedLength,
                                source.evenLength,    high.evenLength,    standard.evenLength};
    return g;
}

// Coded sides are exchanged, not derived from the arguments, which go to the reported fields
// alone. The crops run along the long side, whose length a rotation does not change.
AppleCableGeometry AppleCableGeometry::rotated(int width, int height) const {
    AppleCableGeometry r = *this;
    r.reportedWidth = width;
    r.reportedHeight = height;
    std::swap(r.codedWidth, r.codedHeight);
    media::SourceGeometry& t = r.computed.tiers;
    std::swap(t.sourceWidth, t.sourceHeight);
    std::swap(t.highWidth, t.highHeight);
    std::swap(t.standardWidth, t.standardHeight);
    r.computed.landscape = r.codedHeight < r.codedWidth;
    return r;
}

std::array<int, 6> AppleCableGeometry::outputForTier(int tier) const {
    return media::outputGeometryForTier(computed, tier);
}

void AppleCableGeometry::publish() const {
    // OutputGeometry is written under the frame-data lock, like every
    // writer of it while a session runs.
    media::FrameDataGuard lock;
    media::applyProcessGeometry(computed);
}

}  // namespace receivers
