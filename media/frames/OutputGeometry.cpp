/*
 * Derives the sizes and centred crops of three resolution tiers from a frame size, and keeps the
 * current result in process-wide atomics. computeSourceGeometry() builds a complete value without
 * touching shared state, outputGeometryForTier() picks six numbers from it, and
 * applyProcessGeometry() stores them. The atomics are stored one after another, each indivisible
 * only by itself. Sizes and offsets are kept even throughout, as NV12 shares one chroma sample
 * between two pixels in each direction.
 */
#include "media/frames/OutputGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace media {

std::atomic<int> resolutionTier{kTierStandard};
std::array<std::atomic<int>, 6> outputGeometry{};
std::array<std::atomic<int>, 6> tierCropSizes{};
std::atomic<bool> sourceIs16x9{false};
std::atomic<bool> frameIsLandscape{false};
std::atomic<int> frameShortSide{0};
std::atomic<int> frameLongSide{0};
std::atomic<int> frameShortSideCopy{0};
std::atomic<int> frameLongSideCopy{0};
std::atomic<bool> landscapeCrop16x9Enabled{false};
std::atomic<bool> portraitCrop16x9Enabled{false};

int evenSize(int v) {
    // 7 becomes 6, and 1 becomes 0, which callers treat as an invalid size.
    return v <= 0 ? 0 : (v & ~1);
}

namespace {
int evenSize64(std::int64_t v) {
    return v <= 0 ? 0 : static_cast<int>(v & ~static_cast<std::int64_t>(1));
}
}  // namespace

CropRect compute16by9Crop(int w, int h, int rw, int rh) {
    CropRect r{0, 0, evenSize(w), evenSize(h)};
    if (r.width == 0 || r.height == 0 || rw <= 0 || rh <= 0) {
        return r;
    }
    const std::int64_t W = r.width;
    const std::int64_t H = r.height;
    // Cross-multiplying in 64 bits compares the two ratios without rounding. For 1920 x 800 at
    // 16:9, 17280 > 12800, so the width is cut to 12800 / 9 = 1422 and left is 249 made even, 248.
    // An exact match leaves the full picture at offset 0.
    if (W * rh > H * rw) {
        r.width = evenSize64(H * rw / rh);
        r.left = evenSize((w - r.width) / 2);
    } else if (W * rh < H * rw) {
        r.height = evenSize64(W * rh / rw);
        r.top = evenSize((h - r.height) / 2);
    }
    return r;
}

std::optional<ComputedGeometry> computeSourceGeometry(int w, int h) {
    const int W = evenSize(w);
    const int H = evenSize(h);
    if (W == 0 || H == 0 || W > 4096 || H > 4096) {
        return std::nullopt;
    }
    ComputedGeometry g;
    g.landscape = W > H;
    g.shortSide = std::min(W, H);
    g.longSide = std::max(W, H);
    SourceGeometry& t = g.tiers;
    t.sourceWidth = W;
    t.sourceHeight = H;
    t.highWidth = W;
    t.highHeight = H;
    // The short side of the standard tier is fixed at 360, which also enlarges small sources: 320
    // x 240 becomes 480 x 360. A square frame takes the portrait branch.
    if (g.landscape) {
        t.standardHeight = 360;
        t.standardWidth = evenSize(static_cast<int>(std::lround(W * 360.0 / H)));
    } else {
        t.standardWidth = 360;
        t.standardHeight = evenSize(static_cast<int>(std::lround(H * 360.0 / W)));
    }
    const int rw = g.landscape ? 16 : 9;
    const int rh = g.landscape ? 9 : 16;
    const CropRect source = compute16by9Crop(t.sourceWidth, t.sourceHeight, rw, rh);
    const CropRect high = compute16by9Crop(t.highWidth, t.highHeight, rw, rh);
    const CropRect standard = compute16by9Crop(t.standardWidth, t.standardHeight, rw, rh);
    t.sourceCropLeft = source.left;
    t.sourceCropTop = source.top;
    t.highCropLeft = high.left;
    t.highCropTop = high.top;
    t.standardCropLeft = standard.left;
    t.standardCropTop = standard.top;
    // The order must match the indices in outputGeometryForTier(): a tier's height sits three
    // places after its width.
    g.tierCropSizes = {source.width,  high.width,  standard.width,
                       source.height, high.height, standard.height};
    const double ratio = static_cast<double>(g.shortSide) / static_cast<double>(g.longSide);
    // The tolerance accepts near matches in either orientation: 1920 x 1088 gives 0.5667 and
    // passes, 1920 x 1200 gives 0.625 and does not.
    g.is16x9 = std::fabs(ratio - 0.5625) < 0.01;
    return g;
}

std::array<int, 6> outputGeometryForTier(const ComputedGeometry& g, int tier) {
    const SourceGeometry& t = g.tiers;
    const auto& c = g.tierCropSizes;
    switch (tier) {
        case kTierSource:
            // Top comes before left here, following OutputGeometryIndex.
            return {t.sourceWidth, t.sourceHeight, t.sourceCropTop, t.sourceCropLeft, c[0], c[3]};
        case kTierHigh:
            return {t.highWidth, t.highHeight, t.highCropTop, t.highCropLeft, c[1], c[4]};
        default:
            return {t.standardWidth,
                    t.standardHeight,
                    t.standardCropTop,
                    t.standardCropLeft,
                    c[2],
                    c[5]};
    }
}

void applyProcessGeometry(const ComputedGeometry& g) {
    frameShortSide.store(g.shortSide);
    frameShortSideCopy.store(g.shortSide);
    frameLongSide.store(g.longSide);
    frameLongSideCopy.store(g.longSide);
    for (std::size_t i = 0; i < 6; ++i) {
        tierCropSizes[i].store(g.tierCropSizes[i]);
    }
    sourceIs16x9.store(g.is16x9);
    // The tier is loaded once, so all six values come from the same tier. Changing resolutionTier
    // alone does not update outputGeometry; the geometry has to be applied again.
    const auto out = outputGeometryForTier(g, resolutionTier.load());
    for (std::size_t i = 0; i < 6; ++i) {
        outputGeometry[i].store(out[i]);
    }
    frameIsLandscape.exchange(g.landscape);
}

}  // namespace media
