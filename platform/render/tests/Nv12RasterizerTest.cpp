#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/Nv12PlaneDraw.h"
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
    platform::rasterizeNv12Quad(luma, chroma, kIdentity, {0, 0, 8, 4}, target.data(), 8, 4, 8);
    EXPECT_EQ(target[0], 0xFF000000u);      // top-left: black
    EXPECT_EQ(target[7], 0xFFFFFFFFu);      // top-right: white
    EXPECT_EQ(target[3 * 8], 0xFF000000u);  // bottom-left
    // Rotation by 90 degrees about z (counter-clockwise): the white right half
    // moves to the top.
    const std::array<float, 16> rot90 = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<std::uint32_t> rotated(4 * 4, 0);
    platform::rasterizeNv12Quad(luma, chroma, rot90, {0, 0, 4, 4}, rotated.data(), 4, 4, 4);
    EXPECT_EQ(rotated[1], 0xFFFFFFFFu);          // top row
    EXPECT_EQ(rotated[3 * 4 + 1], 0xFF000000u);  // bottom row
    // Outside the viewport nothing is touched.
    std::vector<std::uint32_t> bars(8 * 4, 0x12345678u);
    platform::rasterizeNv12Quad(luma, chroma, kIdentity, {2, 0, 4, 4}, bars.data(), 8, 4, 8);
    EXPECT_EQ(bars[0], 0x12345678u);
    EXPECT_EQ(bars[7], 0x12345678u);
}

// The matrices the fast road takes: turns about z by right angles only.
TEST(Nv12RasterizerTest, QuarterTurnTable) {
    struct Case {
        std::array<float, 16> mvp;
        std::optional<int> turns;
    };
    const Case cases[] = {
        {kIdentity, 0},
        {{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, 1},  // z flipped too
        {{-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 2},
        {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 3},
        {{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, std::nullopt},       // mirror
        {{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, std::nullopt},  // scale
        {{1, 0, 0, 0.2f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, std::nullopt},     // shift
        {{0.7071f, -0.7071f, 0, 0, 0.7071f, 0.7071f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
         std::nullopt},  // 45 degrees
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::quarterTurnsOf(c.mvp), c.turns);
    }
}

// A picture with smooth ramps in all three planes (scalers and sampler
// weigh neighbours a little differently, which ramps keep small), and
// optionally a bright block in its top-left quarter (so a wrong turn shows).
struct TestPicture {
    int width;
    int height;
    std::vector<std::uint8_t> y;
    std::vector<std::uint8_t> uv;

    TestPicture(int w, int h, bool block) : width(w), height(h) {
        y.resize(static_cast<std::size_t>(w) * h);
        uv.resize(static_cast<std::size_t>(w) * (h / 2));
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const bool inBlock = block && c < w / 4 && r < h / 4;
                y[static_cast<std::size_t>(r) * w + c] =
                    static_cast<std::uint8_t>(inBlock ? 230 : 30 + 150 * c / w + 20 * r / h);
            }
        }
        for (int r = 0; r < h / 2; ++r) {
            for (int c = 0; c < w / 2; ++c) {
                uv[static_cast<std::size_t>(r) * w + 2 * c] =
                    static_cast<std::uint8_t>(90 + 60 * r / (h / 2));
                uv[static_cast<std::size_t>(r) * w + 2 * c + 1] =
                    static_cast<std::uint8_t>(100 + 50 * c / (w / 2));
            }
        }
    }
    platform::TextureView luma() const {
        return {y.data(), width, height, width, platform::TextureFormat::R8};
    }
    platform::TextureView chroma() const {
        return {uv.data(), width / 2, height / 2, width, platform::TextureFormat::R8G8};
    }
};

int channelDistance(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16, 24}) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

std::array<float, 16> quarterTurns(int turns) {
    std::array<float, 16> mvp = kIdentity;
    const float cs[] = {1, 0, -1, 0};
    const float sn[] = {0, 1, 0, -1};
    mvp[0] = cs[turns];
    mvp[1] = -sn[turns];
    mvp[4] = sn[turns];
    mvp[5] = cs[turns];
    return mvp;
}

// The fast road against the rasteriser, for every turn: at the texture's
// own size, scaled down, scaled up and at a fractional position. The same
// pixels are drawn (the bars stay untouched), no channel of the ramps
// differs by more than a few steps, and the block lands in the same place.
TEST(Nv12RasterizerTest, TurnedRoadMatchesTheRasteriser) {
    // Ramps of about one step per texel, as a camera picture has them
    // (libyuv takes each chroma value for 2 x 2 pixels where the sampler
    // blends neighbours, which steep ramps would magnify).
    const TestPicture ramps(256, 128, false);
    const TestPicture block(256, 128, true);
    struct Case {
        int targetWidth, targetHeight;
        platform::Viewport viewport;  // for the upright picture
        int tolerance;                // steps per channel
    };
    // libyuv's fixed-point BT.709 rounds up to 3 steps apart from the pixel
    // program, and libyuv scales up with the first and last pixels of both
    // sides on each other where the sampler puts pixel centres on each
    // other: the picture moves by up to half a source pixel.
    const Case cases[] = {
        {256, 256, {0, 0, 256, 128}, 4},                // the texture's size
        {192, 192, {16, 48, 128, 64}, 6},               // half size
        {880, 880, {40, 200, 640, 320}, 7},             // upscaled 2.5 times
        {404, 404, {22.4f, 13.2f, 355.6f, 177.6f}, 7},  // fractional, upscaled
    };
    constexpr std::uint32_t kUntouched = 0x12345678u;
    platform::Nv12DrawScratch scratch;
    for (int turns = 0; turns < 4; ++turns) {
        const std::array<float, 16> mvp = quarterTurns(turns);
        for (const auto& c : cases) {
            platform::Viewport viewport = c.viewport;
            if (turns % 2 == 1) {
                std::swap(viewport.width, viewport.height);
            }
            const std::size_t size = static_cast<std::size_t>(c.targetWidth) * c.targetHeight;
            auto draw = [&](const TestPicture& picture, bool fast) {
                std::vector<std::uint32_t> target(size, kUntouched);
                if (fast) {
                    EXPECT_TRUE(platform::drawNv12QuadTurned(
                        picture.luma(), picture.chroma(), mvp, viewport, target.data(),
                        c.targetWidth, c.targetHeight, c.targetWidth, scratch));
                } else {
                    platform::rasterizeNv12Quad(picture.luma(), picture.chroma(), mvp, viewport,
                                                target.data(), c.targetWidth, c.targetHeight,
                                                c.targetWidth);
                }
                return target;
            };
            const auto reference = draw(ramps, false);
            const auto fast = draw(ramps, true);
            int worst = 0;
            for (std::size_t i = 0; i < size; ++i) {
                ASSERT_EQ(fast[i] == kUntouched, reference[i] == kUntouched)
                    << "turns " << turns << " target " << c.targetWidth << " pixel "
                    << i % c.targetWidth << "," << i / c.targetWidth;
                worst = std::max(worst, channelDistance(fast[i], reference[i]));
            }
            EXPECT_LE(worst, c.tolerance) << "turns " << turns << " target " << c.targetWidth;

            // The block's middle: an eighth of the picture in from its
            // top-left corner, wherever the turn puts that corner.
            const auto blockReference = draw(block, false);
            const auto blockFast = draw(block, true);
            std::size_t bright = 0;
            for (std::size_t i = 0; i < size; ++i) {
                if ((blockReference[i] & 0xFF) > 200 && blockReference[i] != kUntouched) {
                    ++bright;
                    EXPECT_LE(channelDistance(blockFast[i], blockReference[i]), c.tolerance)
                        << "turns " << turns << " target " << c.targetWidth;
                }
            }
            EXPECT_GT(bright, 0u);
        }
    }
}

// Uniform pictures come out as the pixel program makes them within two
// steps per channel (libyuv's fixed-point BT.709 against the program's
// floats); limited-range black is exactly black.
TEST(Nv12RasterizerTest, UniformPicturesMatchThePixelProgram) {
    struct Case {
        std::uint8_t y, u, v;
    };
    const Case cases[] = {{16, 128, 128},  {17, 128, 128}, {126, 128, 128}, {200, 128, 128},
                          {235, 128, 128}, {63, 102, 240}, {20, 120, 135},  {81, 90, 240},
                          {145, 54, 34},   {41, 240, 110}};
    constexpr int kTolerance = 2;
    platform::Nv12DrawScratch scratch;
    for (int turns = 0; turns < 4; ++turns) {
        for (const auto& c : cases) {
            std::vector<std::uint8_t> y(16 * 8, c.y);
            std::vector<std::uint8_t> uv(16 * 4);
            for (std::size_t i = 0; i < uv.size(); i += 2) {
                uv[i] = c.u;
                uv[i + 1] = c.v;
            }
            const platform::TextureView luma{y.data(), 16, 8, 16, platform::TextureFormat::R8};
            const platform::TextureView chroma{uv.data(), 8, 4, 16, platform::TextureFormat::R8G8};
            // Odd sides on purpose: the chroma is read rounded up.
            std::vector<std::uint32_t> target(13 * 13, 0);
            const platform::Viewport viewport =
                turns % 2 == 0 ? platform::Viewport{0, 0, 13, 7} : platform::Viewport{0, 0, 7, 13};
            platform::drawNv12Quad(luma, chroma, quarterTurns(turns), viewport, target.data(), 13,
                                   13, 13, scratch);
            const std::uint32_t expected = platform::packBgra(
                platform::bt709LimitedToRgb(c.y / 255.0f, c.u / 255.0f, c.v / 255.0f));
            const auto rect = platform::coveredPixels(viewport, 13, 13);
            ASSERT_TRUE(rect);
            for (int r = rect->top; r < rect->top + rect->height; ++r) {
                for (int col = rect->left; col < rect->left + rect->width; ++col) {
                    const std::uint32_t pixel = target[static_cast<std::size_t>(r) * 13 + col];
                    ASSERT_LE(channelDistance(pixel, expected), kTolerance)
                        << int{c.y} << " " << int{c.u} << " " << int{c.v} << " turns " << turns;
                    if (c.y == 16) {
                        ASSERT_EQ(pixel, 0xFF000000u);
                    }
                }
            }
        }
    }
}

// Any other matrix takes the rasteriser's road, with its result.
TEST(Nv12RasterizerTest, OtherMatricesAreRasterised) {
    const TestPicture picture(32, 16, true);
    const std::array<float, 16> half = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<std::uint32_t> reference(48 * 24, 7u);
    std::vector<std::uint32_t> drawn(48 * 24, 7u);
    platform::Nv12DrawScratch scratch;
    platform::rasterizeNv12Quad(picture.luma(), picture.chroma(), half, {0, 0, 48, 24},
                                reference.data(), 48, 24, 48);
    platform::drawNv12Quad(picture.luma(), picture.chroma(), half, {0, 0, 48, 24}, drawn.data(), 48,
                           24, 48, scratch);
    EXPECT_EQ(drawn, reference);
    EXPECT_EQ(drawn[0], 7u);  // outside the half-size quad
}

// The bars and the picture together cover the target: every pixel is
// either cleared or drawn, whichever road the matrix takes.
TEST(Nv12RasterizerTest, ClearAndDrawCoverTheTarget) {
    const TestPicture picture(32, 16, true);
    const std::array<float, 16> half = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    struct Case {
        std::array<float, 16> mvp;
        platform::Viewport viewport;
    };
    const Case cases[] = {{kIdentity, {10, 0, 40, 20}},
                          {quarterTurns(1), {20.5f, 0, 10, 20}},
                          {half, {0, 0, 60, 20}}};
    constexpr std::uint32_t kUntouched = 0x12345678u;
    constexpr std::uint32_t kBar = 0xFF000000u;
    platform::Nv12DrawScratch scratch;
    for (const auto& c : cases) {
        std::vector<std::uint32_t> target(60 * 20, kUntouched);
        platform::clearAroundQuad(c.mvp, c.viewport, target.data(), 60, 20, 60, kBar);
        platform::drawNv12Quad(picture.luma(), picture.chroma(), c.mvp, c.viewport, target.data(),
                               60, 20, 60, scratch);
        EXPECT_EQ(std::count(target.begin(), target.end(), kUntouched), 0);
        EXPECT_EQ(target[0], kBar);
    }
}

}  // namespace
