#pragma once

#include <optional>

#include <QRect>
#include <QSize>

// The arithmetic of the preview window's layout and of the virtual
// camera's output size: pure functions of the cast view's geometry and the
// crop switches, so that every worked size can be checked without a window.
// All divisions are integer divisions (truncating), as the window sizes
// are specified.
namespace preview {

// What the layout reads of the cast view and the switches.
struct ViewShape {
    int sourceWidth = 0;
    int sourceHeight = 0;
    bool landscape = false;  // the source is wider than tall
    int rotation = 0;        // 0, 90, 180 or 270
    bool landscapeCrop = false;
    bool portraitCrop = false;

    int longSide() const { return sourceWidth > sourceHeight ? sourceWidth : sourceHeight; }
    int shortSide() const { return sourceWidth > sourceHeight ? sourceHeight : sourceWidth; }
    // The picture as shown is wider than tall.
    bool displayedLandscape() const {
        const bool upright = rotation == 0 || rotation == 180;
        return landscape == upright;
    }
    // The crop switch of the source's own orientation.
    bool ownCrop() const { return landscape ? landscapeCrop : portraitCrop; }
};

// The picture size of the restored normal window (short side 300); none
// when the source's short side is 0.
std::optional<QSize> restoredPictureSize(const ViewShape& shape);

// Maximised mode: the cast view's rectangle on a W x H screen. `landscapeFit`
// chooses the fit, `crop` whether it is 16:9; none when the source's short
// side is 0.
std::optional<QRect> maximisedViewRect(const ViewShape& shape, QSize screen, bool landscapeFit,
                                       bool crop);

// The window size after the 16:9 toggle in normal mode (the flag already
// toggled) for a window of `window` size; L and S are the source's long and
// short side kept for window sizing. None when S is 0.
std::optional<QSize> cropToggleWindowSize(const ViewShape& shape, QSize window, int longSide,
                                          int shortSide);

// Side of the busy spinner for a cast view of that size: a fifth of its
// short side, within 48..100.
int spinnerSide(QSize view);

// A centred notice in a window: maximum width, then its rectangle for a
// size hint (height at least 34, top at least `minTop`); `bottomMargin` >= 0
// places it that far above the bottom instead of centring it vertically.
int noticeMaximumWidth(int windowWidth);
QRect noticeRect(QSize window, QSize hint, int bottomMargin, int minTop);

// The virtual camera's output size when the switch turns on for a device
// source (or none): by orientation, crop switch and tier (used by the
// window's camera switch).
struct TierGeometry {
    int sourceWidth = 0;
    int sourceHeight = 0;
    int highWidth = 0;
    int highHeight = 0;
    int standardWidth = 0;
    int standardHeight = 0;
    int sourceCropWidth = 0;   // tier-2 crop width (landscape)
    int sourceCropHeight = 0;  // tier-2 crop height (portrait)
    int highCropWidth = 0;     // tier-1 crop sizes of the source's geometry code
    int highCropHeight = 0;
    int frameShortSide = 0;
    int frameLongSide = 0;
};
QSize switchOnOutputSize(const TierGeometry& g, bool landscape, bool landscapeCrop,
                         bool portraitCrop, int tier, bool appleWifi);

// The six OutputGeometry values a tier selects (frame size, crop offsets,
// crop width, crop height) and the output size the camera gets for them.
struct TierOutput {
    int frameWidth = 0;
    int frameHeight = 0;
    int cropTop = 0;
    int cropLeft = 0;
    int cropWidth = 0;
    int cropHeight = 0;
    QSize output;
};
struct TierOffsets {
    int sourceCropLeft = 0, sourceCropTop = 0;
    int highCropLeft = 0, highCropTop = 0;
    int standardCropLeft = 0, standardCropTop = 0;
};
TierOutput tierOutput(const TierGeometry& g, const TierOffsets& offsets, int tier, bool landscape,
                      bool landscapeCrop, bool portraitCrop, bool sourceIs16x9);

}  // namespace preview
