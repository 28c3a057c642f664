#pragma once

#include <array>
#include <atomic>
#include <optional>

// Output geometry of the current source: the three resolution tiers, their
// 16:9 crop rectangles, and the process-wide values derived from them that
// the preview window, the cast view and the camera switch read.
//
// Threads: the values are written by the render thread of the current session
// (and the local-media renderer, the preview window on the GUI thread) and
// read by other threads, so every one is an atomic word. The pure functions
// touch no shared state.
namespace media {

// Current resolution tier: 0 standard, 1 high, 2 source size.
enum ResolutionTier : int {
    kTierStandard = 0,
    kTierHigh = 1,
    kTierSource = 2,
};
extern std::atomic<int> resolutionTier;

// outputWidth, outputHeight, cropTop, cropLeft, cropWidth, cropHeight.
enum OutputGeometryIndex : int {
    kOutputWidth = 0,
    kOutputHeight,
    kCropTop,
    kCropLeft,
    kCropWidth,
    kCropHeight,
};
extern std::array<std::atomic<int>, 6> outputGeometry;
// Crop widths of the source, high and standard tier, then their crop heights.
extern std::array<std::atomic<int>, 6> tierCropSizes;
extern std::atomic<bool> sourceIs16x9;
extern std::atomic<bool> frameIsLandscape;
extern std::atomic<int> frameShortSide;
extern std::atomic<int> frameLongSide;
extern std::atomic<int> frameShortSideCopy;
extern std::atomic<int> frameLongSideCopy;
// The preview window's 16:9 switches.
extern std::atomic<bool> landscapeCrop16x9Enabled;
extern std::atomic<bool> portraitCrop16x9Enabled;

// 0 for v <= 0, else v with its lowest bit cleared.
int evenSize(int v);

struct CropRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const CropRect&) const = default;
};

// The centred rw:rh rectangle inside an even-sized w x h picture.
CropRect compute16by9Crop(int w, int h, int rw, int rh);

// The three tiers of a source and their crop offsets, as the cast view and
// the Android USB geometry signal carry them.
struct SourceGeometry {
    int sourceWidth = 0;
    int sourceHeight = 0;
    int highWidth = 0;
    int highHeight = 0;
    int standardWidth = 0;
    int standardHeight = 0;
    int sourceCropLeft = 0;
    int sourceCropTop = 0;
    int highCropLeft = 0;
    int highCropTop = 0;
    int standardCropLeft = 0;
    int standardCropTop = 0;
    bool operator==(const SourceGeometry&) const = default;
};

struct ComputedGeometry {
    SourceGeometry tiers;
    std::array<int, 6> tierCropSizes{};  // widths source/high/standard, heights
    bool landscape = false;
    bool is16x9 = false;
    int shortSide = 0;
    int longSide = 0;
};

// The geometry of a w x h frame; nullopt when an even side is 0 or above 4096.
std::optional<ComputedGeometry> computeSourceGeometry(int w, int h);

// The six OutputGeometry values for `tier` (2 source, 1 high, else standard).
std::array<int, 6> outputGeometryForTier(const ComputedGeometry& g, int tier);

// Writes the process-wide values from `g` with the current resolution tier.
void applyProcessGeometry(const ComputedGeometry& g);

}  // namespace media
