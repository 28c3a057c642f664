// The cable geometry from the phone's reported size.

#include <gtest/gtest.h>

#include "receivers/applecable/AppleCableGeometry.h"

namespace {

using receivers::AppleCableGeometry;

TEST(AppleCableGeometryTest, TiersAndCropsFromTheReportedSize) {
    struct Case {
        int w, h;
        int cw, ch;
        int highW, highH, stdW, stdH;
        bool is16x9;
        // Source tier: even offset, aligned offset, aligned length, even length.
        int evenOffset, alignedOffset, alignedLength, evenLength;
    };
    const Case cases[] = {
        // Portrait, width rounded up to 1172; 2532 x 1080 / 1172 = 2333 -> 2336.
        {1170, 2532, 1172, 2532, 1080, 2336, 360, 780, false, 225, 224, 2084, 2082},
        // Landscape of the same phone.
        {2532, 1170, 2532, 1172, 2336, 1080, 780, 360, false, 225, 224, 2084, 2082},
        // Already 16:9: no crops.
        {1080, 1920, 1080, 1920, 1080, 1920, 360, 640, true, 0, 0, 0, 0},
        // 750 x 1334 rounds to 752 x 1336, within 0.01 of 16:9.
        {750, 1334, 752, 1336, 1080, 1920, 360, 640, true, 0, 0, 0, 0},
        {828, 1792, 828, 1792, 1080, 2340, 360, 780, false, 160, 160, 1472, 1472},
    };
    for (const Case& c : cases) {
        const AppleCableGeometry g = AppleCableGeometry::compute(c.w, c.h);
        EXPECT_EQ(g.codedWidth, c.cw) << c.w << "x" << c.h;
        EXPECT_EQ(g.codedHeight, c.ch) << c.w << "x" << c.h;
        EXPECT_EQ(g.tiers().highWidth, c.highW) << c.w << "x" << c.h;
        EXPECT_EQ(g.tiers().highHeight, c.highH) << c.w << "x" << c.h;
        EXPECT_EQ(g.tiers().standardWidth, c.stdW) << c.w << "x" << c.h;
        EXPECT_EQ(g.tiers().standardHeight, c.stdH) << c.w << "x" << c.h;
        EXPECT_EQ(g.is16x9(), c.is16x9) << c.w << "x" << c.h;
        // Slots 2 to 5 describe the 16:9 cut along the long side. For 1172 x 2532 that is 1172 x
        // 16 / 9 = 2083.6 long, and both pairs fill the side exactly: 2 x 225 + 2082 = 2532 and 2
        // x 224 + 2084 = 2532.
        const auto source = g.outputForTier(2);
        EXPECT_EQ(source[2], c.evenOffset) << c.w << "x" << c.h;
        EXPECT_EQ(source[3], c.alignedOffset) << c.w << "x" << c.h;
        EXPECT_EQ(source[4], c.alignedLength) << c.w << "x" << c.h;
        EXPECT_EQ(source[5], c.evenLength) << c.w << "x" << c.h;
    }
}

// Turning the phone must exchange width and height in the tiers while the crop values stay equal,
// because the cut follows the long side and that side keeps its length.
TEST(AppleCableGeometryTest, RotationSwapsTheTiersAndKeepsTheCrops) {
    const AppleCableGeometry g = AppleCableGeometry::compute(1170, 2532);
    const AppleCableGeometry r = g.rotated(2532, 1170);
    EXPECT_EQ(r.tiers().sourceWidth, g.tiers().sourceHeight);
    EXPECT_EQ(r.tiers().highWidth, g.tiers().highHeight);
    EXPECT_EQ(r.tiers().standardHeight, g.tiers().standardWidth);
    EXPECT_EQ(r.computed.tierCropSizes, g.computed.tierCropSizes);
    EXPECT_EQ(r.tiers().sourceCropLeft, g.tiers().sourceCropLeft);
    EXPECT_TRUE(r.landscape());
    EXPECT_FALSE(g.landscape());
}

}  // namespace
