#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/Nv12Rasterizer.h"

namespace {

constexpr std::array<float, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(Nv12RasterizerTest, Bt709Table) {
    struct Case {
        int y, u, v;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {16, 128, 128, 0xFF000000u},   // limited-range black
        {235, 128, 128, 0xFFFFFFFFu},  // limited-range white
        {17, 128, 128, 0xFF000000u},   // below 0.01 in every channel: exactly black
        {126, 128, 128, 0xFF818081u},  // chroma 128 is 0.502, not 0.5
    };
    for (const auto& c : cases) {
        const auto rgb = platform::bt709LimitedToRgb(c.y / 255.0f, c.u / 255.0f, c.v / 255.0f);
        EXPECT_EQ(platform::packBgra(rgb), c.expected) << c.y;
    }
    // Pure red in BT.709 limited range: Y 63, U 102, V 240.
    const auto red = platform::bt709LimitedToRgb(63 / 255.0f, 102 / 255.0f, 240 / 255.0f);
    EXPECT_GT(red.r, 0.95f);
    EXPECT_LT(red.g, 0.05f);
    EXPECT_LT(red.b, 0.05f);
}

TEST(Nv12RasterizerTest, ViewportFitTable) {
    struct Case {
        int cw, ch, tw, th, rotation;
        platform::Viewport expected;
    };
    const Case cases[] = {
        {1000, 500, 1080, 1920, 90, {55.5556f, 0, 888.889f, 500}},
        {1000, 500, 1080, 1920, 0, {359.375f, 0, 281.25f, 500}},
        {500, 1000, 1920, 1080, 0, {0, 359.375f, 500, 281.25f}},
    };
    for (const auto& c : cases) {
        const auto v = platform::fitViewport(c.cw, c.ch, c.tw, c.th, c.rotation);
        EXPECT_NEAR(v.left, c.expected.left, 0.01);
        EXPECT_NEAR(v.top, c.expected.top, 0.01);
        EXPECT_NEAR(v.width, c.expected.width, 0.01);
        EXPECT_NEAR(v.height, c.expected.height, 0.01);
    }
}

// A 4x2 picture: left half dark grey, right half white; drawn upright and
// rotated by 90 degrees.
TEST(Nv12RasterizerTest, DrawsAndRotatesTheQuad) {
    const std::vector<std::uint8_t> y = {16, 16, 235, 235, 16, 16, 235, 235};
    const std::vector<std::uint8_t> uv = {128, 128, 128, 128};
    const platform::TextureView luma{y.data(), 4, 2, 4, platform::TextureFormat::R8};
    const platform::TextureView chroma{uv.data(), 2, 1, 4, platform::TextureFormat::R8G8};
    std::vector<std::uint32_t> target(8 * 4, 0x12345678u);
    platform::drawNv12Quad(luma, chroma, kIdentity, {0, 0, 8, 4}, target.data(), 8, 4, 8);
    EXPECT_EQ(target[0], 0xFF000000u);      // top-left: black
    EXPECT_EQ(target[7], 0xFFFFFFFFu);      // top-right: white
    EXPECT_EQ(target[3 * 8], 0xFF000000u);  // bottom-left
    // Rotation by 90 degrees about z (counter-clockwise): the white right half
    // moves to the top.
    const std::array<float, 16> rot90 = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<std::uint32_t> rotated(4 * 4, 0);
    platform::drawNv12Quad(luma, chroma, rot90, {0, 0, 4, 4}, rotated.data(), 4, 4, 4);
    EXPECT_EQ(rotated[1], 0xFFFFFFFFu);          // top row
    EXPECT_EQ(rotated[3 * 4 + 1], 0xFF000000u);  // bottom row
    // Outside the viewport nothing is touched.
    std::vector<std::uint32_t> bars(8 * 4, 0x12345678u);
    platform::drawNv12Quad(luma, chroma, kIdentity, {2, 0, 4, 4}, bars.data(), 8, 4, 8);
    EXPECT_EQ(bars[0], 0x12345678u);
    EXPECT_EQ(bars[7], 0x12345678u);
}

}  // namespace
