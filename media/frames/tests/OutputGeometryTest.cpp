/*
 * Checks the frame geometry helpers against fixed numbers: the 16:9 crop, the sizes derived for
 * each quality tier, the values published for the whole process, the window size and the limits on
 * local media. Most tests are tables, where a new case is one more row. Only the test of the
 * published values touches shared state; it stores a tier first, because applyProcessGeometry()
 * picks its output by the tier in force at the call.
 */
#include <gtest/gtest.h>

#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"
#include "media/frames/WindowSizing.h"

namespace {

using media::CropRect;

// The crop is centred and keeps the full extent of the limiting side: for 2400x1080 at 16:9 the
// width becomes 1080 * 16 / 9 = 1920, and the left edge (2400 - 1920) / 2 = 240. A zero ratio term
// gives the whole frame back instead of dividing by zero.
TEST(OutputGeometryTest, CropTable) {
    struct Case {
        int w, h, rw, rh;
        CropRect expected;
    };
    const Case cases[] = {
        {2400, 1080, 16, 9, {240, 0, 1920, 1080}}, {1080, 2400, 9, 16, {0, 240, 1080, 1920}},
        {800, 360, 16, 9, {80, 0, 640, 360}},      {1920, 1080, 16, 9, {0, 0, 1920, 1080}},
        {1081, 1921, 9, 16, {0, 0, 1080, 1920}},   {0, 100, 16, 9, {0, 0, 0, 100}},
        {100, 100, 0, 9, {0, 0, 100, 100}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(media::compute16by9Crop(c.w, c.h, c.rw, c.rh), c.expected) << c.w << "x" << c.h;
    }
}

// A source one pixel off the ratio, such as 1081x1921, still counts as 16:9 and gets a 1080x1920
// crop. For 4097x2160 the standard crop would start at (682 - 640) / 2 = 21, but 20 is expected,
// an even offset.
TEST(OutputGeometryTest, TiersAndFlagsPerSource) {
    struct Case {
        int w, h;
        int standardW, standardH;
        bool is16x9;
        int sourceCropW, sourceCropLeft, standardCropW, standardCropLeft;
    };
    const Case cases[] = {
        {1080, 1920, 360, 640, true, 1080, 0, 360, 0},
        {1920, 1080, 640, 360, true, 1920, 0, 640, 0},
        {2400, 1080, 800, 360, false, 1920, 240, 640, 80},
        {1081, 1921, 360, 640, true, 1080, 0, 360, 0},
        {4097, 2160, 682, 360, false, 3840, 128, 640, 20},
    };
    for (const auto& c : cases) {
        const auto g = media::computeSourceGeometry(c.w, c.h);
        // ASSERT rather than EXPECT, as the lines below dereference the optional.
        ASSERT_TRUE(g.has_value()) << c.w;
        EXPECT_EQ(g->tiers.standardWidth, c.standardW) << c.w;
        EXPECT_EQ(g->tiers.standardHeight, c.standardH) << c.w;
        EXPECT_EQ(g->is16x9, c.is16x9) << c.w;
        EXPECT_EQ(g->tierCropSizes[0], c.sourceCropW) << c.w;
        EXPECT_EQ(g->tiers.sourceCropLeft, c.sourceCropLeft) << c.w;
        EXPECT_EQ(g->tierCropSizes[2], c.standardCropW) << c.w;
        EXPECT_EQ(g->tiers.standardCropLeft, c.standardCropLeft) << c.w;
        EXPECT_EQ(g->tiers.highWidth, g->tiers.sourceWidth);
    }
    EXPECT_FALSE(media::computeSourceGeometry(0, 100).has_value());
    // A height of 4098 is refused, while the table above accepts a width of 4097.
    EXPECT_FALSE(media::computeSourceGeometry(100, 4098).has_value());
}

TEST(OutputGeometryTest, ProcessValuesFollowTheTier) {
    const auto g = media::computeSourceGeometry(2400, 1080);
    ASSERT_TRUE(g.has_value());
    media::resolutionTier.store(media::kTierSource);
    media::applyProcessGeometry(*g);
    EXPECT_EQ(media::outputGeometry[media::kOutputWidth].load(), 2400);
    EXPECT_EQ(media::outputGeometry[media::kCropLeft].load(), 240);
    EXPECT_EQ(media::outputGeometry[media::kCropWidth].load(), 1920);
    EXPECT_EQ(media::tierCropSizes[3].load(), 1080);
    EXPECT_EQ(media::frameShortSideCopy.load(), 1080);
    EXPECT_EQ(media::frameLongSideCopy.load(), 2400);
    EXPECT_TRUE(media::frameIsLandscape.load());
    // The same geometry is applied again under another tier, so only the stored tier can change
    // the result. These process-wide values stay at the standard tier when the test ends.
    media::resolutionTier.store(media::kTierStandard);
    media::applyProcessGeometry(*g);
    EXPECT_EQ(media::outputGeometry[media::kOutputWidth].load(), 800);
    EXPECT_EQ(media::outputGeometry[media::kCropWidth].load(), 640);
}

// The frame's shape is kept and the derived side is rounded to the nearest pixel: a 1080x1920
// frame 901 high is 901 * 1080 / 1920 = 506.8 wide, hence 507.
TEST(OutputGeometryTest, WindowSizeTable) {
    struct Case {
        int screenW, screenH, w, h;
        media::WindowSize expected;
    };
    const Case cases[] = {
        {1920, 1040, 1080, 1920, {507, 901}},  {1920, 1040, 1920, 1080, {1602, 901}},
        {1920, 1040, 1000, 1000, {901, 901}},  {1080, 1860, 1920, 1080, {972, 547}},
        {1080, 1860, 1080, 1920, {922, 1639}},
    };
    for (const auto& c : cases) {
        const auto size = media::windowSizeForFrame(c.screenW, c.screenH, c.w, c.h);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(*size, c.expected) << c.screenW << "x" << c.screenH << " " << c.w;
    }
    EXPECT_FALSE(media::windowSizeForFrame(1920, 1040, 0, 10).has_value());
}

TEST(OutputGeometryTest, LocalMediaSizeLimits) {
    EXPECT_TRUE(media::isSupportedLocalMediaFrameSize(3840, 2160));
    // Stricter than computeSourceGeometry(), which accepts 4097x2160.
    EXPECT_FALSE(media::isSupportedLocalMediaFrameSize(4096, 2160));
    EXPECT_FALSE(media::isSupportedLocalMediaFrameSize(0, 100));
    EXPECT_FALSE(media::isSupportedLocalMediaFrameSize(4097, 10));
}

}  // namespace
