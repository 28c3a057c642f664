/*
 * Computes picture, window, notice and camera sizes from plain integers, keeping no state, so the
 * functions can be called in any order. The window functions work with a long and a short side and
 * decide last which of them is the width. Those that divide by a side of the source return nothing
 * when that side is not positive. The camera functions choose by tier, where 2 is the source, 1
 * the high tier and any other number the standard one.
 */
#include "preview/layout/PreviewGeometry.h"

#include <algorithm>

namespace preview {

std::optional<QSize> restoredPictureSize(const ViewShape& shape) {
    const int c = shape.longSide();
    const int d = shape.shortSide();
    if (d <= 0) {
        return std::nullopt;
    }
    // 533 is 300 * 16 / 9 truncated. Multiplying before dividing keeps the ratio: 1440x1080 gives
    // 400, while 1440 / 1080 alone would truncate to 1.
    const int longSide = shape.ownCrop() ? 533 : c * 300 / d;
    return shape.displayedLandscape() ? QSize(longSide, 300) : QSize(300, longSide);
}

// One screen side is filled and the other centred, so the rectangle may reach past the screen.
// Fitting 1440x1080 by width on 1920x1080 gives a height of 1440 and a top of -180.
std::optional<QRect> maximisedViewRect(const ViewShape& shape, QSize screen, bool landscapeFit,
                                       bool crop) {
    const int c = shape.longSide();
    const int d = shape.shortSide();
    if (c <= 0 || d <= 0) {
        return std::nullopt;
    }
    const int w = screen.width();
    const int h = screen.height();
    if (landscapeFit) {
        const int fitHeight = crop ? w * 9 / 16 : w * d / c;
        return QRect(0, (h - fitHeight) / 2, w, fitHeight);
    }
    const int fitWidth = crop ? h * 9 / 16 : h * d / c;
    return QRect((w - fitWidth) / 2, 0, fitWidth, h);
}

// Keeps one window side and recomputes the other. For an unrotated landscape source in a 400x300
// window, switching the crop on gives 533x300; switching it off with sides 1440 and 1080 gives
// 400x300 again.
std::optional<QSize> cropToggleWindowSize(const ViewShape& shape, QSize window, int longSide,
                                          int shortSide) {
    if (shortSide <= 0) {
        return std::nullopt;
    }
    const int w = window.width();
    const int h = window.height();
    const bool upright = shape.rotation == 0 || shape.rotation == 180;
    const bool on = shape.ownCrop();
    // Widen by height, or lengthen by width, as the picture is shown.
    const bool widenByHeight = shape.landscape == upright;
    if (widenByHeight) {
        return QSize(on ? 16 * h / 9 : h * longSide / shortSide, h);
    }
    return QSize(w, on ? 16 * w / 9 : w * longSide / shortSide);
}

int spinnerSide(QSize view) {
    return std::clamp(std::min(view.width(), view.height()) / 5, 48, 100);
}

// Leaves 20 pixels on either side of a centred notice, until the floor of 180 takes over in
// windows narrower than 220.
int noticeMaximumWidth(int windowWidth) {
    return std::max(windowWidth - 40, 180);
}

// In a 300x600 window, a 400x20 hint with a bottom margin of 50 becomes 260x34 at (20, 516).
QRect noticeRect(QSize window, QSize hint, int bottomMargin, int minTop) {
    const int width = std::min(noticeMaximumWidth(window.width()), hint.width());
    const int height = std::max(hint.height(), 34);
    const int x = std::max((window.width() - width) / 2, 0);
    // minTop counts only for vertical centring; the bottom placement stops at 0 instead.
    const int y = bottomMargin >= 0 ? std::max(window.height() - height - bottomMargin, 0)
                                    : std::max((window.height() - height) / 2, minTop);
    return QRect(x, y, width, height);
}

// Only the crop switch of the current orientation matters. With it on, tier 2 replaces one source
// side by its crop side, while the lower tiers use fixed sizes, except that appleWifi takes the
// frame's own sides at tier 1.
QSize switchOnOutputSize(const TierGeometry& g, bool landscape, bool landscapeCrop,
                         bool portraitCrop, int tier, bool appleWifi) {
    if (landscape && landscapeCrop) {
        if (tier == 2) {
            return QSize(g.sourceCropWidth, g.sourceHeight);
        }
        if (tier == 1) {
            return appleWifi ? QSize(g.frameLongSide, g.frameShortSide) : QSize(1920, 1080);
        }
        return QSize(640, 360);
    }
    if (!landscape && portraitCrop) {
        if (tier == 2) {
            return QSize(g.sourceWidth, g.sourceCropHeight);
        }
        if (tier == 1) {
            return appleWifi ? QSize(g.frameShortSide, g.frameLongSide) : QSize(1080, 1920);
        }
        return QSize(360, 640);
    }
    if (tier == 2) {
        return QSize(g.sourceWidth, g.sourceHeight);
    }
    if (tier == 1) {
        return QSize(g.highWidth, g.highHeight);
    }
    return QSize(g.standardWidth, g.standardHeight);
}

TierOutput tierOutput(const TierGeometry& g, const TierOffsets& offsets, int tier, bool landscape,
                      bool landscapeCrop, bool portraitCrop, bool sourceIs16x9) {
    TierOutput out;
    if (tier == 2) {
        out.frameWidth = g.sourceWidth;
        out.frameHeight = g.sourceHeight;
        out.cropTop = offsets.sourceCropTop;
        out.cropLeft = offsets.sourceCropLeft;
        out.cropWidth = g.sourceCropWidth;
        out.cropHeight = g.sourceCropHeight;
    } else if (tier == 1) {
        out.frameWidth = g.highWidth;
        out.frameHeight = g.highHeight;
        out.cropTop = offsets.highCropTop;
        out.cropLeft = offsets.highCropLeft;
        // A high tier of 1080 lines or more crops to the full 1920.
        const int highShort = landscape ? g.highHeight : g.highWidth;
        // Both crop sides get the same value because only one is used below: the width for
        // landscape, the height for portrait. A 1440x1080 landscape frame thus comes out as
        // 1920x1080.
        out.cropWidth = highShort >= 1080 ? 1920 : g.highCropWidth;
        out.cropHeight = highShort >= 1080 ? 1920 : g.highCropHeight;
    } else {
        out.frameWidth = g.standardWidth;
        out.frameHeight = g.standardHeight;
        out.cropTop = offsets.standardCropTop;
        out.cropLeft = offsets.standardCropLeft;
        out.cropWidth = 640;
        out.cropHeight = 640;
    }
    // A source that is already 16:9 keeps its frame size even with the crop switch on.
    if (landscape && landscapeCrop && !sourceIs16x9) {
        out.output = QSize(out.cropWidth, out.frameHeight);
    } else if (!landscape && portraitCrop && !sourceIs16x9) {
        out.output = QSize(out.frameWidth, out.cropHeight);
    } else {
        out.output = QSize(out.frameWidth, out.frameHeight);
    }
    return out;
}

}  // namespace preview
