// The output geometry of local files: the three resolution tiers with their
// 16:9 crops for the shapes a user meets, and the store that holds them.

#include <cstdint>

#include <gtest/gtest.h>

#include "localmedia/player/LocalMediaLimits.h"
#include "localmedia/player/LocalMediaOutputGeometry.h"
#include "localmedia/player/LocalMediaTierGeometry.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

namespace localmedia {
namespace {

// Checks the arithmetic that turns a picture size into three output tiers, and the store that
// remembers which tier is chosen. The plan tests copy each planned layout into a snapshot built by
// hand and ask outputSize for the final size, so they need nothing from the store. The store tests
// go the other way: they publish a plan's three layouts, select a tier and read the snapshot back.
// The store is reached through free functions and keeps its state from one test to the next, so
// its fixture clears it and picks tier 0 before each test.
struct TierCase {
    int width;
    int height;
    // Per tier (standard, high, ultra): size, crop x, y, width, height,
    // active, then the output size.
    struct Tier {
        LocalMediaOutputLayout layout;
        int outWidth;
        int outHeight;
    };
    Tier tiers[3];
};

// Takes the crop offset as x, y but fills the layout as y, x, because the aggregate is initialised
// by position and holds the row offset first. With the two swapped, the 134 rows cut from the top
// of a 1440x1080 picture would become 134 columns cut from its left.
LocalMediaOutputLayout L(int w, int h, int x, int y, int cw, int ch, int active) {
    return LocalMediaOutputLayout{w, h, y, x, cw, ch, active};
}

TEST(LocalMediaTierGeometryTest, TiersAndCropsOfCommonShapes) {
    // In these cases the tiers are one half, three quarters and the whole of the picture. Sizes
    // and offsets stay even: 1440x1080 halved is 720x540, 720 * 9 / 16 gives 405 rows, 404 are
    // kept, and the crop starts at (540 - 404) / 2 = 68. At full size (1080 - 810) / 2 = 135
    // becomes 134. The active flag is 1 for the 4:3 and 3:4 shapes, yet 0 does not mean uncropped:
    // 2560x1080 loses 320 columns on each side with the flag at 0.
    const TierCase cases[] = {
        {1920,
         1080,
         {{L(960, 540, 0, 0, 960, 540, 0), 960, 540},
          {L(1440, 810, 0, 0, 1440, 810, 0), 1440, 810},
          {L(1920, 1080, 0, 0, 1920, 1080, 0), 1920, 1080}}},
        {1280,
         720,
         {{L(640, 360, 0, 0, 640, 360, 0), 640, 360},
          {L(960, 540, 0, 0, 960, 540, 0), 960, 540},
          {L(1280, 720, 0, 0, 1280, 720, 0), 1280, 720}}},
        {720,
         1280,
         {{L(360, 640, 0, 0, 360, 640, 0), 360, 640},
          {L(540, 960, 0, 0, 540, 960, 0), 540, 960},
          {L(720, 1280, 0, 0, 720, 1280, 0), 720, 1280}}},
        {1440,
         1080,
         {{L(720, 540, 0, 68, 720, 404, 1), 720, 404},
          {L(1080, 810, 0, 100, 1080, 608, 1), 1080, 608},
          {L(1440, 1080, 0, 134, 1440, 810, 1), 1440, 810}}},
        {2560,
         1080,
         {{L(1280, 540, 160, 0, 960, 540, 0), 960, 540},
          {L(1920, 810, 240, 0, 1440, 810, 0), 1440, 810},
          {L(2560, 1080, 320, 0, 1920, 1080, 0), 1920, 1080}}},
        {1080,
         1440,
         {{L(540, 720, 66, 0, 406, 720, 1), 406, 720},
          {L(810, 1080, 100, 0, 608, 1080, 1), 608, 1080},
          {L(1080, 1440, 134, 0, 810, 1440, 1), 810, 1440}}},
        {1920,
         800,
         {{L(960, 400, 124, 0, 712, 400, 0), 712, 400},
          {L(1440, 600, 186, 0, 1068, 600, 0), 1068, 600},
          {L(1920, 800, 248, 0, 1424, 800, 0), 1424, 800}}},
    };
    for (const TierCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const auto plan = planLocalMediaTiers(c.width, c.height);
        // Stops the test here, since the tiers below are read straight out of the optional.
        ASSERT_TRUE(plan.has_value());
        for (int tier = 0; tier < 3; ++tier) {
            SCOPED_TRACE(testing::Message() << "tier " << tier);
            const auto& want = c.tiers[tier];
            EXPECT_EQ(plan->tiers[static_cast<std::size_t>(tier)], want.layout);
            LocalMediaOutputSnapshot snapshot;
            // The snapshot takes its validity from the layout itself, so a tier that breaks the
            // layout rules also makes outputSize refuse and ends the test at the assertion below.
            snapshot.valid = isValidLocalMediaLayout(plan->tiers[static_cast<std::size_t>(tier)]);
            snapshot.layout = plan->tiers[static_cast<std::size_t>(tier)];
            snapshot.exact16x9 = plan->exact16x9;
            snapshot.landscape = plan->landscape;
            int w = 0;
            int h = 0;
            ASSERT_TRUE(LocalMediaOutputGeometry::outputSize(snapshot, &w, &h));
            EXPECT_EQ(w, want.outWidth);
            EXPECT_EQ(h, want.outHeight);
        }
    }
}

// Equal sides count as landscape, so rows are cut and the full width stays. 1000 * 9 / 16 is
// 562.5, of which 562 rows are kept; the centred offset (1000 - 562) / 2 = 219 is lowered to the
// even 218, so the crop ends at row 780.
TEST(LocalMediaTierGeometryTest, SquarePictureIsLandscapeAndCutToTheMiddleRows) {
    const auto plan = planLocalMediaTiers(1000, 1000);
    ASSERT_TRUE(plan.has_value());
    EXPECT_TRUE(plan->landscape);
    EXPECT_FALSE(plan->exact16x9);
    const LocalMediaOutputLayout& ultra = plan->tiers[2];
    EXPECT_EQ(ultra.cropActive, 1);
    EXPECT_EQ(ultra.cropWidth, 1000);
    EXPECT_EQ(ultra.cropHeight, 562);
    EXPECT_EQ(ultra.cropY, 218);
    EXPECT_EQ(ultra.cropY + ultra.cropHeight, 780);
    for (const LocalMediaOutputLayout& tier : plan->tiers) {
        EXPECT_TRUE(isValidLocalMediaLayout(tier));
    }
}

TEST(LocalMediaTierGeometryTest, RefusesPicturesTooSmallOrTooLarge) {
    // Both kinds of upper limit are met here: 4097 is one over the longest side, while 4096x2026
    // has permitted sides but 8,298,496 pixels, just too many. Zero and negative sides must be
    // refused as well, not divided or scaled.
    const int sizes[][2] = {{3, 3},       {4, 4},       {7, 100}, {100, 7}, {4097, 100},
                            {4096, 2160}, {4096, 2026}, {0, 720}, {720, -2}};
    for (const auto& s : sizes) {
        EXPECT_FALSE(planLocalMediaTiers(s[0], s[1]).has_value()) << s[0] << "x" << s[1];
        EXPECT_FALSE(isPlayableLocalMediaSize(s[0], s[1])) << s[0] << "x" << s[1];
    }
    // The largest areas taken are equal: 3840 * 2160 and 4096 * 2025 are both 8,294,400 pixels. At
    // the other end 8 is the smallest side, and odd sides such as 9x9 and 321x241 are accepted
    // although the layouts made from them must be even.
    const int playable[][2] = {{3840, 2160}, {4096, 2025}, {8, 8},    {8, 4096},
                               {4096, 8},    {9, 9},       {321, 241}};
    for (const auto& s : playable) {
        EXPECT_TRUE(planLocalMediaTiers(s[0], s[1]).has_value()) << s[0] << "x" << s[1];
        EXPECT_TRUE(isPlayableLocalMediaSize(s[0], s[1])) << s[0] << "x" << s[1];
    }
}

// The one rule the probe and the player share: every size within the
// limits has three valid tiers with an output size (so a file plays in
// whichever tier the user chose), and nothing below the smallest side is
// taken, although some such sizes have a valid full-size tier.
TEST(LocalMediaTierGeometryTest, EverySizeWithinTheLimitsPlaysInEveryTier) {
    // An assertion that fails in this lambda returns from the lambda only, so the loops below go
    // on and report other failing sizes too.
    auto check = [](int w, int h) {
        const bool within = w >= kLocalMediaMinSide && h >= kLocalMediaMinSide &&
                            w <= kLocalMediaMaxSide && h <= kLocalMediaMaxSide &&
                            static_cast<std::int64_t>(w) * h <= kLocalMediaMaxPixels;
        const auto plan = planLocalMediaTiers(w, h);
        // Compares in both directions: a size outside the limits that gets a plan fails just as
        // one inside them that gets none.
        ASSERT_EQ(plan.has_value(), within) << w << "x" << h;
        if (!plan) {
            return;
        }
        for (const LocalMediaOutputLayout& tier : plan->tiers) {
            ASSERT_TRUE(isValidLocalMediaLayout(tier))
                << w << "x" << h << " tier " << tier.width << "x" << tier.height;
            LocalMediaOutputSnapshot snapshot;
            snapshot.valid = true;
            snapshot.layout = tier;
            snapshot.exact16x9 = plan->exact16x9;
            snapshot.landscape = plan->landscape;
            int outWidth = 0;
            int outHeight = 0;
            ASSERT_TRUE(LocalMediaOutputGeometry::outputSize(snapshot, &outWidth, &outHeight))
                << w << "x" << h << " tier " << tier.width << "x" << tier.height;
        }
    };
    // The dense part covers all 25,600 sizes up to 160x160, including those under the smallest
    // side, where rounding to even numbers changes a crop the most in proportion.
    for (int w = 1; w <= 160; ++w) {
        for (int h = 1; h <= 160; ++h) {
            check(w, h);
        }
    }
    // The odd steps mix even and odd sides across the whole range. Many pairs have permitted sides
    // but too many pixels, so the area limit is exercised as well as the plans.
    for (int w = kLocalMediaMinSide; w <= 4096; w += 173) {
        for (int h = kLocalMediaMinSide; h <= 4096; h += 211) {
            check(w, h);
        }
    }
    // Adds the extreme shapes, where one side is as short as permitted, and the squares. A square
    // reaches the area limit at 2880 * 2880 = 8,294,400 pixels, so the larger ones here must be
    // refused.
    for (int side = kLocalMediaMinSide; side <= 4096; side += 97) {
        check(side, kLocalMediaMinSide);
        check(kLocalMediaMinSide, side);
        check(side, side);
    }
}

TEST(LocalMediaLimitsTest, PixelFormatsThePlayerConverts) {
    for (const AVPixelFormat format :
         {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV444P10LE,
          AV_PIX_FMT_NV12, AV_PIX_FMT_RGB24, AV_PIX_FMT_PAL8, AV_PIX_FMT_GRAY8}) {
        EXPECT_TRUE(isPlayableLocalMediaPixelFormat(format)) << av_get_pix_fmt_name(format);
    }
    // Pictures in graphics memory, no format at all, and numbers that name
    // no format.
    for (const int format :
         {static_cast<int>(AV_PIX_FMT_VAAPI), static_cast<int>(AV_PIX_FMT_CUDA),
          static_cast<int>(AV_PIX_FMT_NONE), static_cast<int>(AV_PIX_FMT_NB), -7, 100000}) {
        // Prints the number, not a name, because values such as -7 and 100000 have none.
        EXPECT_FALSE(isPlayableLocalMediaPixelFormat(format)) << format;
    }
}

class LocalMediaOutputStoreTest : public ::testing::Test {
protected:
    // A reset keeps the selected tier, so tier 0 has to be chosen explicitly or the choice of an
    // earlier test would carry over. The reset before it matters too: with no layouts published a
    // selection is simply remembered, whereas a published but invalid tier would refuse it.
    void SetUp() override {
        resetLocalMediaOutputGeometry();
        selectLocalMediaOutputTier(0);
        resetLocalMediaOutputGeometry();
    }
    // Publishes 960x540, 1440x810 and 1920x1080. The plan is used unchecked, which relies on
    // 1920x1080 lying within the limits.
    static void publish1080() {
        const auto plan = planLocalMediaTiers(1920, 1080);
        publishLocalMediaOutputGeometry(plan->tiers[0], plan->tiers[1], plan->tiers[2],
                                        plan->exact16x9, plan->landscape);
    }
};

TEST_F(LocalMediaOutputStoreTest, SelectionBeforePublishIsRememberedForTheNextFile) {
    LocalMediaOutputSnapshot out;
    // The result tells whether the store now has a usable layout, not whether the choice was
    // taken: it is false here, yet tier 1 is kept and decides that the later publish yields
    // 1440x810.
    EXPECT_FALSE(selectLocalMediaOutputTier(1, &out));
    EXPECT_FALSE(out.valid);
    EXPECT_EQ(out.tier, 1);
    publish1080();
    const LocalMediaOutputSnapshot after = readLocalMediaOutputGeometry();
    EXPECT_TRUE(after.valid);
    EXPECT_EQ(after.layout.width, 1440);
    EXPECT_EQ(after.layout.height, 810);
}

TEST_F(LocalMediaOutputStoreTest, InvalidTierKeepsSelectionAndGeneration) {
    const auto plan = planLocalMediaTiers(1920, 1080);
    LocalMediaOutputLayout odd = plan->tiers[1];
    // One odd side is enough to make the middle tier invalid, while its neighbours stay usable.
    // The 1440 wide crop still fits into 1441, so oddness is the only rule broken.
    odd.width = 1441;
    publishLocalMediaOutputGeometry(plan->tiers[0], odd, plan->tiers[2], true, true);
    const LocalMediaOutputSnapshot before = readLocalMediaOutputGeometry();
    LocalMediaOutputSnapshot out;
    EXPECT_FALSE(selectLocalMediaOutputTier(1, &out));
    // A refused selection must leave the generation alone, or a reader that compares generations
    // would see a change where there is none. The accepted selection of tier 2 below raises it.
    EXPECT_EQ(out.generation, before.generation);
    EXPECT_EQ(out.tier, before.tier);
    EXPECT_TRUE(selectLocalMediaOutputTier(2, &out));
    EXPECT_GT(out.generation, before.generation);
    EXPECT_EQ(out.layout.width, 1920);
}

TEST_F(LocalMediaOutputStoreTest, ResetKeepsTheSelectedTier) {
    publish1080();
    ASSERT_TRUE(selectLocalMediaOutputTier(2));
    const std::uint64_t generation = readLocalMediaOutputGeometry().generation;
    resetLocalMediaOutputGeometry();
    const LocalMediaOutputSnapshot reset = readLocalMediaOutputGeometry();
    EXPECT_FALSE(reset.valid);
    EXPECT_EQ(reset.tier, 2);
    // A reset counts as a change: the generation rises although the layout is gone, so it never
    // falls back to a number already used before the reset.
    EXPECT_GT(reset.generation, generation);
    publish1080();
    EXPECT_EQ(readLocalMediaOutputGeometry().layout.width, 1920);
}

TEST(LocalMediaOutputLayoutTest, ValidityRules) {
    struct Case {
        LocalMediaOutputLayout layout;
        bool valid;
    };
    // Each refused layout is a small step away from a usable one: a crop past the right edge, an
    // odd crop width, a negative row offset, no width at all. The last one is cut in height and
    // valid, since 134 + 810 = 944 stays within 1080 rows.
    const Case cases[] = {
        {L(1920, 1080, 0, 0, 1920, 1080, 0), true},
        {L(1920, 1080, 2, 0, 1920, 1080, 0), false},  // 2 + 1920 > 1920
        {L(1920, 1080, 0, 0, 1919, 1080, 0), false},  // odd
        {L(1920, 1080, 0, -2, 1920, 1080, 0), false},
        {L(0, 1080, 0, 0, 0, 1080, 0), false},
        {L(1440, 1080, 0, 134, 1440, 810, 1), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidLocalMediaLayout(c.layout), c.valid)
            << c.layout.width << "x" << c.layout.height << " crop " << c.layout.cropX << ","
            << c.layout.cropY << " " << c.layout.cropWidth << "x" << c.layout.cropHeight;
    }
}

TEST(LocalMediaOutputSizeTest, PortraitAndLandscapeWithoutActiveCrop) {
    LocalMediaOutputSnapshot s;
    s.valid = true;
    // With the active flag at 0 the result is still the size of the crop, 540x960, and not the
    // 540x1200 of the scaled picture.
    s.layout = L(540, 1200, 0, 80, 540, 960, 0);
    int w = 0;
    int h = 0;
    ASSERT_TRUE(LocalMediaOutputGeometry::outputSize(s, &w, &h));
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    s.landscape = true;
    s.layout = L(1920, 800, 248, 0, 1424, 800, 0);
    ASSERT_TRUE(LocalMediaOutputGeometry::outputSize(s, &w, &h));
    EXPECT_EQ(w, 1424);
    EXPECT_EQ(h, 800);
    // The snapshot is still valid at this point, so the missing width pointer alone causes the
    // refusal; the next check refuses for the opposite reason, with both pointers given.
    EXPECT_FALSE(LocalMediaOutputGeometry::outputSize(s, nullptr, &h));
    s.valid = false;
    EXPECT_FALSE(LocalMediaOutputGeometry::outputSize(s, &w, &h));
}

}  // namespace
}  // namespace localmedia
