// The preview window's layout and camera-size arithmetic against the worked
// sizes of the window's design.
#include <gtest/gtest.h>

#include "preview/layout/PopupPosition.h"
#include "preview/layout/PreviewGeometry.h"

namespace {

using preview::ViewShape;

// The landscape flag comes from the unrotated source and w > h is strict, so a 2400 x 1080 source
// at 90 still counts as landscape and pairs with landscapeCrop, while the empty 0 x 0 shape counts
// as portrait.
ViewShape shape(int w, int h, int rotation, bool landscapeCrop, bool portraitCrop) {
    ViewShape s;
    s.sourceWidth = w;
    s.sourceHeight = h;
    s.landscape = w > h;
    s.rotation = rotation;
    s.landscapeCrop = landscapeCrop;
    s.portraitCrop = portraitCrop;
    return s;
}

TEST(PreviewGeometry, RestoredWindowSizes) {
    struct Case {
        const char* what;
        ViewShape shape;
        QSize picture;
    };
    // The short side is 300 and the long side is cut to a whole pixel: 300 * 2400 / 1080 = 666.7
    // gives 666, and 16:9 gives 300 * 16 / 9 = 533.3, so 533. A rotation of 90 or 270 swaps the
    // two.
    const Case cases[] = {
        {"landscape, crop off", shape(2400, 1080, 0, false, false), {666, 300}},
        {"landscape, crop on", shape(2400, 1080, 0, true, false), {533, 300}},
        {"landscape rotated 90", shape(2400, 1080, 90, false, false), {300, 666}},
        {"portrait", shape(1080, 2400, 0, false, false), {300, 666}},
        {"portrait, portrait crop", shape(1080, 2400, 0, false, true), {300, 533}},
        {"portrait at 270", shape(1080, 2400, 270, false, false), {666, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto picture = preview::restoredPictureSize(c.shape);
        // Has to stop the test before the dereference below, since reading an empty optional is
        // undefined; the cases after a failing one are then not run.
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(*picture, c.picture);
    }
    // No geometry yet: no division by zero, no size.
    EXPECT_FALSE(preview::restoredPictureSize(shape(0, 0, 0, false, false)).has_value());
}

TEST(PreviewGeometry, MaximisedFits) {
    struct Case {
        const char* what;
        ViewShape shape;
        bool landscapeFit;
        bool crop;
        QRect view;
    };
    const QSize screen(1920, 1080);
    // Portrait takes the full height: 1080 * 1080 / 2400 = 486 wide, centred at (1920 - 486) / 2 =
    // 717. Cropped to 9:16 it is 607.5, cut to 607, at x = 656. Landscape takes the full width:
    // 1920 * 1080 / 2400 = 864 high, leaving 108 above; its 16:9 crop fills the screen exactly.
    const Case cases[] = {
        {"portrait, crop off",
         shape(1080, 2400, 0, false, false),
         false,
         false,
         {717, 0, 486, 1080}},
        {"portrait, crop on", shape(1080, 2400, 0, false, true), false, true, {656, 0, 607, 1080}},
        {"landscape, crop off",
         shape(2400, 1080, 0, false, false),
         true,
         false,
         {0, 108, 1920, 864}},
        {"landscape, crop on", shape(2400, 1080, 0, true, false), true, true, {0, 0, 1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto view = preview::maximisedViewRect(c.shape, screen, c.landscapeFit, c.crop);
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(*view, c.view);
    }
    EXPECT_FALSE(preview::maximisedViewRect(shape(0, 0, 0, false, false), screen, true, false));
}

// The window after the 16:9 toggle is sized from the picture, so toggling
// twice returns the first picture size (it never grows by the title bar),
// and a source without geometry asks for nothing.
TEST(PreviewGeometry, CropToggleSizesFromThePicture) {
    struct Case {
        const char* what;
        ViewShape shape;
        QSize picture;
        QSize expected;
    };
    // The crop flag in each shape is the state after the toggle, and picture is the size before
    // it. The short side of 300 stays and only the long side moves between 666 and 533, so the on
    // and off rows undo each other.
    const Case cases[] = {
        {"landscape on", shape(2400, 1080, 0, true, false), {666, 300}, {533, 300}},
        {"landscape off", shape(2400, 1080, 0, false, false), {533, 300}, {666, 300}},
        {"landscape on at 90", shape(2400, 1080, 90, true, false), {300, 666}, {300, 533}},
        {"portrait on", shape(1080, 2400, 0, false, true), {300, 666}, {300, 533}},
        {"portrait off", shape(1080, 2400, 0, false, false), {300, 533}, {300, 666}},
        {"portrait on at 90", shape(1080, 2400, 90, false, true), {666, 300}, {533, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto size = preview::cropToggleWindowSize(c.shape, c.picture, 2400, 1080);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(*size, c.expected);
    }
    // Tests that the optional is empty, although a window size is passed and the crop is on.
    EXPECT_FALSE(preview::cropToggleWindowSize(shape(0, 0, 0, true, false), {400, 820}, 0, 0));
}

TEST(PreviewGeometry, SpinnerAndNotices) {
    // These three fit a fifth of the short side held between 48 and 100: 300 / 5 = 60, 200 / 5 =
    // 40 is raised to 48, and 1080 / 5 = 216 is cut to 100.
    EXPECT_EQ(preview::spinnerSide({300, 533}), 60);
    EXPECT_EQ(preview::spinnerSide({200, 200}), 48);
    EXPECT_EQ(preview::spinnerSide({1080, 1920}), 100);
    EXPECT_EQ(preview::noticeMaximumWidth(150), 180);
    EXPECT_EQ(preview::noticeMaximumWidth(400), 360);
    // Wider than the window: at x = 0; never above y = 12 when centred.
    EXPECT_EQ(preview::noticeRect({150, 40}, {300, 20}, -1, 12), QRect(0, 12, 180, 34));
    // A tall text keeps its height; the status notice never goes above 0.
    EXPECT_EQ(preview::noticeRect({400, 60}, {200, 80}, 24, 0), QRect(100, 0, 200, 80));
}

TEST(PreviewGeometry, CameraOutputWhenSwitchedOn) {
    preview::TierGeometry g;
    g.sourceWidth = 1080;
    g.sourceHeight = 2400;
    g.highWidth = 1080;
    g.highHeight = 2400;
    g.standardWidth = 360;
    g.standardHeight = 800;
    // The crop sizes are 16:9 extensions of the source sides: 2400 * 16 / 9 = 4266 and 1080 * 16 /
    // 9 = 1920.
    g.sourceCropWidth = 4266;
    g.sourceCropHeight = 1920;
    g.frameShortSide = 1080;
    g.frameLongSide = 2400;
    struct Case {
        bool landscape, landscapeCrop, portraitCrop;
        int tier;
        bool appleWifi;
        QSize size;
    };
    // Tier 0 starts from the standard size, so its crop is 360 * 16 / 9 = 640 long, turned to 640
    // x 360 for landscape. Tiers 1 and 2 crop to 1080 x 1920, except that tier 1 with appleWifi
    // keeps the full 2400 despite the crop flag.
    const Case cases[] = {
        {false, false, true, 2, false, {1080, 1920}},  {false, false, true, 1, false, {1080, 1920}},
        {false, false, true, 1, true, {1080, 2400}},   {false, false, true, 0, false, {360, 640}},
        {false, false, false, 2, false, {1080, 2400}}, {false, false, false, 0, false, {360, 800}},
        {true, true, false, 0, false, {640, 360}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(preview::switchOnOutputSize(g, c.landscape, c.landscapeCrop, c.portraitCrop,
                                              c.tier, c.appleWifi),
                  c.size)
            << "tier " << c.tier << " landscape " << c.landscape;
    }
}

TEST(PreviewGeometry, PopupStaysOnTheVisiblePart) {
    const QRect visible(100, 100, 300, 200);  // right 399, bottom 299
    EXPECT_EQ(preview::clampPopupInto({50, 50}, {100, 50}, visible), QPoint(100, 100));
    // Overflowing right and bottom, the popup moves back until its edges meet the visible ones:
    // 100 + 300 - 100 = 300 and 100 + 200 - 50 = 250.
    EXPECT_EQ(preview::clampPopupInto({350, 280}, {100, 50}, visible), QPoint(300, 250));
    // A popup wider than the visible part cannot fit, so the left edge wins: aligning the right
    // edges would put x at 100 + 300 - 400 = 0, outside on the left.
    EXPECT_EQ(preview::clampPopupInto({120, 120}, {400, 50}, visible), QPoint(100, 120));
}

}  // namespace
