#include <algorithm>
#include <cstdlib>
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

// Smooth ramps in every plane (scalers weigh neighbours a little apart in
// their last bits, which ramps keep small), with a bright block in the
// top-left quarter so a wrong turn or mirror shows.
std::vector<std::uint8_t> ramps(int width, int height) {
    std::vector<std::uint8_t> nv12(static_cast<std::size_t>(width) * height * 3 / 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool block = x < width / 4 && y < height / 4;
            nv12[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(block ? 235 : 30 + 150 * x / width + 30 * y / height);
        }
    }
    std::uint8_t* uv = nv12.data() + static_cast<std::size_t>(width) * height;
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            uv[static_cast<std::size_t>(y) * width + 2 * x] =
                static_cast<std::uint8_t>(80 + 80 * y / (height / 2));
            uv[static_cast<std::size_t>(y) * width + 2 * x + 1] =
                static_cast<std::uint8_t>(90 + 70 * x / (width / 2));
        }
    }
    return nv12;
}

// The one-pass sample conversion against the step-by-step chain of the
// camera's description (transform at the source's size, letterbox, YUY2):
// same bands, same place, every byte within a few steps, for every fold of
// mirror, flip and turn, NV12 and YUY2, scaled down, up and not at all.
TEST(FrameConverter, OnePassMatchesTheStepByStepChain) {
    struct Case {
        int srcW, srcH, dstW, dstH;
    };
    const Case sizes[] = {{64, 48, 64, 48},    // own size, no scaling
                          {64, 48, 48, 64},    // turned: exactly fits when sideways
                          {160, 96, 64, 48},   // scaled down, bands
                          {48, 32, 128, 160},  // scaled up, bands
                          {240, 136, 136, 240}};
    // The chain's own rounding differs (scaling after the turn, I420 in
    // between); on ramps a few steps, at the block's edges more: compare
    // away from them.
    constexpr int kTolerance = 4;
    for (const Case& c : sizes) {
        const auto source = ramps(c.srcW, c.srcH);
        for (int turns = 0; turns < 4; ++turns) {
            for (int folds = 0; folds < 4; ++folds) {
                for (bool yuy2 : {false, true}) {
                    const DisplayTransform transform{(folds & 1) != 0, (folds & 2) != 0, turns};
                    SampleTarget probe{nullptr, 0, c.dstW, c.dstH, yuy2};
                    const std::size_t bytes = probe.frameBytes();
                    std::vector<std::uint8_t> onePass(bytes + 16, 0xAA);
                    std::vector<std::uint8_t> reference(bytes, 0xAA);
                    ConversionScratch scratch;
                    ASSERT_TRUE(
                        convertToSample(source.data(), c.srcW, c.srcH,
                                        {onePass.data(), onePass.size(), c.dstW, c.dstH, yuy2},
                                        transform, scratch));
                    ConversionScratch chainScratch;
                    const auto picture = applyDisplayTransform(source.data(), c.srcW, c.srcH,
                                                               transform, chainScratch);
                    ASSERT_TRUE(picture);
                    std::vector<std::uint8_t> boxed(static_cast<std::size_t>(c.dstW) * c.dstH * 3 /
                                                    2);
                    letterboxNv12(*picture, boxed.data(), c.dstW, c.dstH);
                    if (yuy2) {
                        ASSERT_TRUE(nv12ToYuy2(boxed.data(), c.dstW, c.dstH, reference.data(),
                                               c.dstW * 2, chainScratch));
                    } else {
                        reference = boxed;
                    }
                    const auto fit = letterboxFit(picture->width, picture->height, c.dstW, c.dstH);
                    ASSERT_TRUE(fit);
                    // Luma (or YUY2) rows, and NV12's chroma rows, away
                    // from the block's edges: a byte is compared where its
                    // 3x3 neighbourhood (of its own kind) in the
                    // reference is smooth.
                    const int rowBytes = yuy2 ? c.dstW * 2 : c.dstW;
                    int worst = 0;
                    const auto compare = [&](std::size_t offset, int rows, int step) {
                        for (int y = 1; y + 1 < rows; ++y) {
                            for (int x = step; x + step < rowBytes; ++x) {
                                const auto at = [&](const std::vector<std::uint8_t>& b, int dx,
                                                    int dy) {
                                    return static_cast<int>(
                                        b[offset + static_cast<std::size_t>(y + dy) * rowBytes + x +
                                          dx]);
                                };
                                bool smooth = true;
                                for (int dy = -1; dy <= 1 && smooth; ++dy) {
                                    for (int dx = -step; dx <= step; dx += step) {
                                        smooth = smooth && std::abs(at(reference, dx, dy) -
                                                                    at(reference, 0, 0)) < 40;
                                    }
                                }
                                if (smooth) {
                                    worst = std::max(
                                        worst, std::abs(at(onePass, 0, 0) - at(reference, 0, 0)));
                                }
                            }
                        }
                    };
                    compare(0, c.dstH, yuy2 ? 2 : 1);
                    if (!yuy2) {
                        compare(static_cast<std::size_t>(c.dstW) * c.dstH, c.dstH / 2, 2);
                    }
                    EXPECT_LE(worst, kTolerance)
                        << c.srcW << "x" << c.srcH << " -> " << c.dstW << "x" << c.dstH << " turns "
                        << turns << " folds " << folds << " yuy2 " << yuy2;
                    // The bands are exact.
                    const auto band = [&](const std::vector<std::uint8_t>& b, int x, int y) {
                        return b[static_cast<std::size_t>(y) * rowBytes + x];
                    };
                    if (fit->y > 0) {
                        EXPECT_EQ(band(onePass, 0, 0), band(reference, 0, 0));
                        EXPECT_EQ(band(onePass, 1, fit->y - 1), band(reference, 1, fit->y - 1));
                    }
                    if (fit->x > 0) {
                        EXPECT_EQ(band(onePass, 1, c.dstH / 2), band(reference, 1, c.dstH / 2));
                    }
                    // The bright block's middle lands in the same place.
                    const std::size_t middle =
                        static_cast<std::size_t>(c.dstH / 2) * rowBytes + rowBytes / 2;
                    EXPECT_NEAR(onePass[middle], reference[middle], 2 * kTolerance);
                    for (std::size_t i = bytes; i < onePass.size(); ++i) {
                        ASSERT_EQ(onePass[i], 0);
                    }
                }
            }
        }
    }
}

}  // namespace
