/*
 * Turns a phone's reported screen size into the picture sizes and 16:9 crops of three output
 * tiers, then stores them where other threads can read them. compute() rejects sizes out of range,
 * pads both sides to multiples of 4 and derives every tier from the padded size. rotated() and
 * outputForTier() work on that finished value without changing it. Only publish() writes shared
 * state, and it picks the tier selected at that moment.
 */
#include "receivers/androidwifi/AndroidSessionGeometry.h"

#include <algorithm>
#include <cmath>

#include "media/frames/FrameExchange.h"

namespace receivers {

std::atomic<int> sourceFrameWidth{0};
std::atomic<int> sourceFrameHeight{0};

namespace {

struct TierCrop {
    int left = 0;
    int top = 0;
    int landscapeWidth = 0;
    int portraitHeight = 0;
};

// Crop of a Tw x Th tier: the heights apply to the upright picture, the
// widths and left offsets to the picture after a rotation.
TierCrop cropFor(int tw, int th) {
    TierCrop c;
    const int l = tw * 16 / 9;
    // Rounded down to even, while the landscape width is rounded up to a multiple of 4. A 480x1040
    // tier gives l = 853, so portraitHeight is 852, top 94 and landscapeWidth 856.
    c.portraitHeight = l / 2 * 2;
    c.top = (th - c.portraitHeight) / 2;
    c.landscapeWidth = roundUpTo4(l);
    const int pad = c.landscapeWidth - l;
    // With a padding of 3 the offset moves 2 further left: for 480x1040 it is (1040 - 856) / 2 - 2
    // = 90.
    c.left = (th - c.landscapeWidth) / 2 - (pad == 3 ? 2 : 0);
    return c;
}

}  // namespace

int roundUpTo4(int value) {
    return value % 4 == 0 ? value : value / 4 * 4 + 4;
}

std::optional<AndroidSessionGeometry> AndroidSessionGeometry::compute(int deviceWidth,
                                                                      int deviceHeight) {
    // The product is widened to long long before the multiplication; 4096x4096 still passes both
    // limits.
    if (deviceWidth < 1 || deviceHeight < 1 || deviceWidth > kMaxSide || deviceHeight > kMaxSide ||
        static_cast<long long>(deviceWidth) * deviceHeight > kMaxPixels) {
        return std::nullopt;
    }
    AndroidSessionGeometry g;
    const int w = roundUpTo4(deviceWidth);
    const int h = roundUpTo4(deviceHeight);
    g.codedWidth = w;
    g.codedHeight = h;
    media::SourceGeometry& t = g.tiers;
    t.sourceWidth = w;
    t.sourceHeight = h;
    // A 1440x3200 source gives a high tier of 1080x2400; a source narrower than 1080 keeps its own
    // size here.
    if (w >= 1080) {
        t.highWidth = 1080;
        t.highHeight = roundUpTo4(h * 1080 / w);
    } else {
        t.highWidth = w;
        t.highHeight = roundUpTo4(h);
    }
    t.standardWidth = 360;
    t.standardHeight = roundUpTo4(h * 360 / w);

    const float ratio = static_cast<float>(w) / static_cast<float>(h);
    // Taken from the padded, upright size, so 480x864 (0.5556) counts as 16:9 and returns before
    // any crop is computed.
    if (std::fabs(ratio - 0.5625f) < 0.01f) {
        g.is16x9 = true;
        return g;
    }
    const TierCrop source = cropFor(t.sourceWidth, t.sourceHeight);
    const TierCrop high = cropFor(t.highWidth, t.highHeight);
    const TierCrop standard = cropFor(t.standardWidth, t.standardHeight);
    t.sourceCropLeft = source.left;
    t.sourceCropTop = source.top;
    t.highCropLeft = high.left;
    t.highCropTop = high.top;
    t.standardCropLeft = standard.left;
    t.standardCropTop = standard.top;
    g.tierCropSizes = {source.landscapeWidth, high.landscapeWidth, standard.landscapeWidth,
                       source.portraitHeight, high.portraitHeight, standard.portraitHeight};
    return g;
}

AndroidSessionGeometry AndroidSessionGeometry::rotated() const {
    // Crops can stay because cropFor() already computed values for both orientations.
    AndroidSessionGeometry r = *this;
    std::swap(r.tiers.sourceWidth, r.tiers.sourceHeight);
    std::swap(r.tiers.highWidth, r.tiers.highHeight);
    std::swap(r.tiers.standardWidth, r.tiers.standardHeight);
    return r;
}

std::array<int, 6> AndroidSessionGeometry::outputForTier(int tier) const {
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

void AndroidSessionGeometry::publish(bool frameSize) const {
    if (frameSize) {
        sourceFrameWidth.store(codedWidth);
        sourceFrameHeight.store(codedHeight);
        media::frameShortSideCopy.store(std::min(codedWidth, codedHeight));
        media::frameLongSideCopy.store(std::max(codedWidth, codedHeight));
    }
    media::sourceIs16x9.store(is16x9);
    for (std::size_t i = 0; i < tierCropSizes.size(); ++i) {
        media::tierCropSizes[i].store(tierCropSizes[i]);
    }
    // The tier is read once, so all six values belong to the same tier even if the selection
    // changes meanwhile.
    const std::array<int, 6> out = outputForTier(media::resolutionTier.load());
    // Held across the whole loop so that a reader taking the same lock never sees a mix of old and
    // new values.
    media::FrameDataGuard lock;
    for (std::size_t i = 0; i < out.size(); ++i) {
        media::outputGeometry[i].store(out[i]);
    }
}

}  // namespace receivers
