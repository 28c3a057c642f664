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
    g.landscape = ch < cw;
    media::SourceGeometry& t = g.tiers;
    t.sourceWidth = cw;
    t.sourceHeight = ch;
    const int highLong = roundUp4(lg * 1080 / s);
    const int standardLong = roundUp4(lg * 360 / s);
    if (g.landscape) {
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
    if (std::fabs(ratio - 0.5625f) < 0.01f) {
        g.is16x9 = true;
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
    g.tierCropSizes = {source.alignedLength, high.alignedLength, standard.alignedLength,
                       source.evenLength,    high.evenLength,    standard.evenLength};
    return g;
}

AppleCableGeometry AppleCableGeometry::rotated(int width, int height) const {
    AppleCableGeometry r = *this;
    r.reportedWidth = width;
    r.reportedHeight = height;
    std::swap(r.codedWidth, r.codedHeight);
    std::swap(r.tiers.sourceWidth, r.tiers.sourceHeight);
    std::swap(r.tiers.highWidth, r.tiers.highHeight);
    std::swap(r.tiers.standardWidth, r.tiers.standardHeight);
    r.landscape = r.codedHeight < r.codedWidth;
    return r;
}

std::array<int, 6> AppleCableGeometry::outputForTier(int tier) const {
    const media::SourceGeometry& t = tiers;
    if (tier == media::kTierSource) {
        return {t.sourceWidth,    t.sourceHeight,   t.sourceCropTop,
                t.sourceCropLeft, tierCropSizes[0], tierCropSizes[3]};
    }
    if (tier == media::kTierHigh) {
        return {t.highWidth,    t.highHeight,     t.highCropTop,
                t.highCropLeft, tierCropSizes[1], tierCropSizes[4]};
    }
    return {t.standardWidth,    t.standardHeight, t.standardCropTop,
            t.standardCropLeft, tierCropSizes[2], tierCropSizes[5]};
}

void AppleCableGeometry::publish() const {
    media::frameShortSideCopy.store(std::min(codedWidth, codedHeight));
    media::frameLongSideCopy.store(std::max(codedWidth, codedHeight));
    media::sourceIs16x9.store(is16x9);
    for (std::size_t i = 0; i < tierCropSizes.size(); ++i) {
        media::tierCropSizes[i].store(tierCropSizes[i]);
    }
    media::frameIsLandscape.store(landscape);
    const std::array<int, 6> out = outputForTier(media::resolutionTier.load());
    media::FrameDataGuard lock;
    for (std::size_t i = 0; i < out.size(); ++i) {
        media::outputGeometry[i].store(out[i]);
    }
}

}  // namespace receivers
