#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "vcam/FrameConverter.h"

namespace {

using namespace vcam;

// A picture where every luma and chroma value depends on its position.
std::vector<std::uint8_t> patterned(int width, int height) {
    std::vector<std::uint8_t> nv12(static_cast<std::size_t>(width) * height * 3 / 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            nv12[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(16 + (x * 7 + y * 3) % 200);
        }
    }
    std::uint8_t* uv = nv12.data() + static_cast<std::size_t>(width) * height;
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            uv[static_cast<std::size_t>(y) * width + 2 * x] =
                static_cast<std::uint8_t>(20 + (x * 5 + y) % 200);
            uv[static_cast<std::size_t>(y) * width + 2 * x + 1] =
                static_cast<std::uint8_t>(30 + (x + y * 9) % 200);
        }
    }
    return nv12;
}

TEST(FrameConverter, LetterboxPlacesAWidePictureInATallFrame) {
    // 1920 x 1080 into 1080 x 1920: 1080 x 608 at row 656.
    std::vector<std::uint8_t> wide(static_cast<std::size_t>(1920) * 1080 * 3 / 2, 200);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(1080) * 1920 * 3 / 2);
    letterboxNv12({wide.data(), 1920, 1080}, out.data(), 1080, 1920);
    auto lumaAt = [&](int x, int y) { return out[static_cast<std::size_t>(y) * 1080 + x]; };
    EXPECT_EQ(lumaAt(540, 655), 16);
    EXPECT_EQ(lumaAt(540, 656), 200);
    EXPECT_EQ(lumaAt(0, 1263), 200);
    EXPECT_EQ(lumaAt(1079, 1263), 200);
    EXPECT_EQ(lumaAt(540, 1264), 16);
    EXPECT_EQ(out[static_cast<std::size_t>(1080) * 1920], 128);  // chroma band above
}

TEST(FrameConverter, MirrorAndFlipEqualAHalfTurn) {
    const auto source = patterned(64, 48);
    ConversionScratch a;
    ConversionScratch b;
    const auto both = applyDisplayTransform(source.data(), 64, 48, {true, true, 0}, a);
    const auto half = applyDisplayTransform(source.data(), 64, 48, {false, false, 2}, b);
    ASSERT_TRUE(both && half);
    ASSERT_EQ(both->width, half->width);
    EXPECT_EQ(std::memcmp(both->data, half->data, source.size()), 0);
    // No transform: the source itself, without a copy.
    ConversionScratch c;
    EXPECT_EQ(applyDisplayTransform(source.data(), 64, 48, {}, c)->data, source.data());
}

TEST(FrameConverter, SampleOutputZeroesTheExcessAndRefusesBadSides) {
    const auto source = patterned(64, 48);
    ConversionScratch scratch;
    std::vector<std::uint8_t> buffer(640 * 480 * 2 + 100, 0xAA);
    SampleTarget target{buffer.data(), buffer.size(), 640, 480, true};
    ASSERT_TRUE(convertToSample(source.data(), 64, 48, target, {}, scratch));
    for (std::size_t i = buffer.size() - 100; i < buffer.size(); ++i) {
        ASSERT_EQ(buffer[i], 0) << i;
    }
    struct Case {
        int srcW, srcH, dstW, dstH;
        std::size_t size;
    } refused[] = {{63, 48, 64, 48, 64 * 48 * 2},
                   {64, 48, 64, 47, 64 * 48 * 2},
                   {0, 48, 64, 48, 64 * 48 * 2},
                   {64, 48, 64, 48, 64 * 48}};
    for (const Case& c : refused) {
        SampleTarget t{buffer.data(), c.size, c.dstW, c.dstH, true};
        EXPECT_FALSE(convertToSample(source.data(), c.srcW, c.srcH, t, {}, scratch));
    }
    EXPECT_FALSE(nv12ToYuy2(source.data(), 64, 48, buffer.data(), 127, scratch));
    SampleTarget black{buffer.data(), 64 * 48 * 2, 64, 48, true};
    fillBlack(black);
    EXPECT_EQ(buffer[0], 16);
    EXPECT_EQ(buffer[1], 128);
}

}  // namespace
