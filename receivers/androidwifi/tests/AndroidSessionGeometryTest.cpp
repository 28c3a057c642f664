// Session geometry of an Android phone: the worked examples as a table, the
// bounds of the reported size, rotation and what publish() writes.

#include <gtest/gtest.h>

#include "media/frames/OutputGeometry.h"
#include "receivers/androidwifi/AndroidSessionGeometry.h"

namespace {

using receivers::AndroidSessionGeometry;

// One row: the reported size, the coded size after rounding, the high and standard tiers, and the
// crop of the source tier.
struct Case {
    int w0, h0;
    int w, h;
    int highW, highH, stdW, stdH;
    bool is16x9;
    // Source tier crops (P, cropTop, L', cropLeft); ignored when 16:9.
    int p, top, lPrime, left;
};

// The rows cover rounding and scaling. 1082 is coded as 1084, and its high tier is limited to 1080
// wide, where 2340 * 1080 / 1084 is about 2331.4 and 2332 is expected. Narrower phones are not
// enlarged: 720 x 1600 keeps its size in the high tier.
TEST(AndroidSessionGeometryTest, WorkedExamples) {
    const Case cases[] = {
        {1080, 2400, 1080, 2400, 1080, 2400, 360, 800, false, 1920, 240, 1920, 240},
        {1080, 1920, 1080, 1920, 1080, 1920, 360, 640, true, 0, 0, 0, 0},
        {720, 1600, 720, 1600, 720, 1600, 360, 800, false, 1280, 160, 1280, 160},
        {1082, 2340, 1084, 2340, 1080, 2332, 360, 780, false, 1926, 207, 1928, 206},
        {732, 1600, 732, 1600, 732, 1600, 360, 788, false, 1300, 150, 1304, 146},
        {1080, 2340, 1080, 2340, 1080, 2340, 360, 780, false, 1920, 210, 1920, 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w0) + "x" + std::to_string(c.h0));
        const auto g = AndroidSessionGeometry::compute(c.w0, c.h0);
        // Stops the test on an empty result, because the lines below dereference it.
        ASSERT_TRUE(g);
        EXPECT_EQ(g->codedWidth, c.w);
        EXPECT_EQ(g->codedHeight, c.h);
        EXPECT_EQ(g->tiers.sourceWidth, c.w);
        EXPECT_EQ(g->tiers.sourceHeight, c.h);
        EXPECT_EQ(g->tiers.highWidth, c.highW);
        EXPECT_EQ(g->tiers.highHeight, c.highH);
        EXPECT_EQ(g->tiers.standardWidth, c.stdW);
        EXPECT_EQ(g->tiers.standardHeight, c.stdH);
        EXPECT_EQ(g->is16x9, c.is16x9);
        if (!c.is16x9) {
            // Entries 0 to 2 of tierCropSizes hold L' and entries 3 to 5 hold P, each for the
            // source, high and standard tier. The top crop centres P in the height: for 732 x
            // 1600, (1600 - 1300) / 2 = 150.
            EXPECT_EQ(g->tierCropSizes[3], c.p);
            EXPECT_EQ(g->tiers.sourceCropTop, c.top);
            EXPECT_EQ(g->tierCropSizes[0], c.lPrime);
            EXPECT_EQ(g->tiers.sourceCropLeft, c.left);
        } else {
            EXPECT_EQ(g->tierCropSizes, (std::array<int, 6>{}));
        }
    }
    // The standard tier of 732 x 1600: 360 x 788, P 640, crop 74 / 74.
    const auto g = AndroidSessionGeometry::compute(732, 1600);
    EXPECT_EQ(g->tierCropSizes[5], 640);
    EXPECT_EQ(g->tiers.standardCropTop, 74);
    EXPECT_EQ(g->tiers.standardCropLeft, 74);
}

// Each side must lie between 1 and 4096: one side of 4097 is enough for a refusal. The smallest
// int is written as a subtraction because 2147483648 does not fit an int literal.
TEST(AndroidSessionGeometryTest, AbsurdSizesAreIgnored) {
    const std::pair<int, int> refused[] = {
        {0, 2340},   {1080, 0},       {-1080, 2340}, {4097, 100},
        {100, 4097}, {2147483647, 4}, {4096, 4097},  {-2147483647 - 1, -1},
    };
    for (const auto& [w, h] : refused) {
        EXPECT_FALSE(AndroidSessionGeometry::compute(w, h)) << w << "x" << h;
    }
    // The largest accepted sizes stay in range everywhere.
    for (const auto& [w, h] : {std::pair{4096, 4096}, std::pair{1, 1}, std::pair{4093, 4093},
                               std::pair{1, 4096}, std::pair{4096, 1}}) {
        const auto g = AndroidSessionGeometry::compute(w, h);
        ASSERT_TRUE(g) << w << "x" << h;
        EXPECT_LE(g->codedWidth, 4096);
        EXPECT_LE(g->codedHeight, 4096);
        // A very flat size such as 4096 x 1 may scale down to a standard height of zero, so zero
        // is allowed here, while the high tier must keep a positive height.
        EXPECT_GE(g->tiers.standardHeight, 0);
        EXPECT_GT(g->tiers.highHeight, 0);
        EXPECT_LE(g->tiers.highHeight, 4096);
    }
}

// Uses 1082 x 2340 because rounding makes its crop values differ (207 and 206, 1928 and 1926), so
// a mix-up of two fields would show.
TEST(AndroidSessionGeometryTest, RotationSwapsTiersAndPublishesTheSelectedOne) {
    const auto g = AndroidSessionGeometry::compute(1082, 2340);
    ASSERT_TRUE(g);
    const AndroidSessionGeometry r = g->rotated();
    EXPECT_EQ(r.tiers.sourceWidth, 2340);
    EXPECT_EQ(r.tiers.sourceHeight, 1084);
    EXPECT_EQ(r.tiers.highWidth, 2332);
    EXPECT_EQ(r.tiers.highHeight, 1080);
    EXPECT_EQ(r.tiers.standardWidth, 780);
    EXPECT_EQ(r.tiers.standardHeight, 360);
    // Rotation swaps width and height of the tiers only; the coded size and the crops stay as they
    // were.
    EXPECT_EQ(r.codedWidth, 1084);
    EXPECT_EQ(r.tiers.sourceCropTop, g->tiers.sourceCropTop);
    EXPECT_EQ(r.tierCropSizes, g->tierCropSizes);
    EXPECT_EQ(r.rotated().tiers, g->tiers);

    struct TierCase {
        int tier;
        std::array<int, 6> expected;
    };
    // The published order is width, height, top crop, left crop, L' and P of the selected tier.
    const TierCase tiers[] = {
        {media::kTierSource, {1084, 2340, 207, 206, 1928, 1926}},
        {media::kTierHigh,
         {1080, 2332, g->tiers.highCropTop, g->tiers.highCropLeft, g->tierCropSizes[1],
          g->tierCropSizes[4]}},
        {media::kTierStandard,
         {360, 780, g->tiers.standardCropTop, g->tiers.standardCropLeft, g->tierCropSizes[2],
          g->tierCropSizes[5]}},
    };
    for (const auto& t : tiers) {
        // publish() picks the tier by this global, so it has to be stored first.
        media::resolutionTier.store(t.tier);
        g->publish(true);
        std::array<int, 6> out{};
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = media::outputGeometry[i].load();
        }
        EXPECT_EQ(out, t.expected) << "tier " << t.tier;
    }
    // The last tier published was the standard one, yet the source frame size is still 1084 x
    // 2340: it does not depend on the selected tier.
    EXPECT_EQ(receivers::sourceFrameWidth.load(), 1084);
    EXPECT_EQ(receivers::sourceFrameHeight.load(), 2340);
    EXPECT_FALSE(media::sourceIs16x9.load());
    // Back to the source tier, so that the rotated output is expected as 2340 x 1084 and not in
    // the standard size left by the loop.
    media::resolutionTier.store(media::kTierSource);
    r.publish(false);
    EXPECT_EQ(media::outputGeometry[media::kOutputWidth].load(), 2340);
    EXPECT_EQ(media::outputGeometry[media::kOutputHeight].load(), 1084);
    EXPECT_EQ(receivers::sourceFrameWidth.load(), 1084);  // unchanged by a rotation
}

}  // namespace
