#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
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

// Bilinear scaling of one plane with pixel centres aligned (the textbook
// reference), in floating point.
std::vector<double> referenceScale(const std::vector<double>& plane, int w, int h, int dw, int dh) {
    std::vector<double> out(static_cast<std::size_t>(dw) * dh);
    const auto at = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return plane[static_cast<std::size_t>(y) * w + x];
    };
    for (int y = 0; y < dh; ++y) {
        const double sy = std::clamp((y + 0.5) * h / dh - 0.5, 0.0, h - 1.0);
        const int y0 = static_cast<int>(sy);
        const double fy = sy - y0;
        for (int x = 0; x < dw; ++x) {
            const double sx = std::clamp((x + 0.5) * w / dw - 0.5, 0.0, w - 1.0);
            const int x0 = static_cast<int>(sx);
            const double fx = sx - x0;
            const double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
            const double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
            out[static_cast<std::size_t>(y) * dw + x] = top * (1 - fy) + bottom * fy;
        }
    }
    return out;
}

// nv12Scale against the reference, on flat chroma (where every bilinear
// scale gives the value back exactly) and on ramps (linear, so the
// reference is exact away from the borders): the chroma keeps its level
// (mean difference within a quarter step, flat planes exact) and every
// value lies within 2 steps of the reference.
TEST(FrameConverter, ScaledChromaKeepsItsLevel) {
    struct Case {
        const char* name;
        int w, h, dw, dh;
    };
    const Case cases[] = {{"up", 640, 360, 1080, 1920},
                          {"up, one axis", 320, 240, 640, 240},
                          {"down", 1280, 720, 640, 360},
                          {"down, other aspect", 1920, 1080, 1080, 1920}};
    for (const Case& c : cases) {
        const int cw = c.w / 2;
        const int ch = c.h / 2;
        const int dcw = c.dw / 2;
        const int dch = c.dh / 2;
        for (const bool flat : {true, false}) {
            // U and V: flat at 128 and 240, or ramps across and down.
            std::vector<double> u(static_cast<std::size_t>(cw) * ch);
            std::vector<double> v(u.size());
            for (int y = 0; y < ch; ++y) {
                for (int x = 0; x < cw; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * cw + x;
                    u[i] = flat ? 128 : 40 + 180.0 * x / (cw - 1);
                    v[i] = flat ? 240 : 30 + 200.0 * y / (ch - 1);
                }
            }
            std::vector<std::uint8_t> source(static_cast<std::size_t>(c.w) * c.h * 3 / 2, 90);
            std::uint8_t* uv = source.data() + static_cast<std::size_t>(c.w) * c.h;
            for (std::size_t i = 0; i < u.size(); ++i) {
                uv[2 * i] = static_cast<std::uint8_t>(std::lround(u[i]));
                uv[2 * i + 1] = static_cast<std::uint8_t>(std::lround(v[i]));
                u[i] = uv[2 * i];
                v[i] = uv[2 * i + 1];
            }
            std::vector<std::uint8_t> out(static_cast<std::size_t>(c.dw) * c.dh * 3 / 2);
            std::uint8_t* outUv = out.data() + static_cast<std::size_t>(c.dw) * c.dh;
            ASSERT_TRUE(nv12Scale(source.data(), c.w, uv, c.w, c.w, c.h, out.data(), c.dw, outUv,
                                  c.dw, c.dw, c.dh));
            const auto refU = referenceScale(u, cw, ch, dcw, dch);
            const auto refV = referenceScale(v, cw, ch, dcw, dch);
            double bias = 0;
            double worst = 0;
            std::size_t counted = 0;
            for (int y = 2; y + 2 < dch; ++y) {
                for (int x = 2; x + 2 < dcw; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * dcw + x;
                    for (const auto& [value, reference] :
                         {std::pair{outUv[2 * i], refU[i]}, std::pair{outUv[2 * i + 1], refV[i]}}) {
                        bias += value - reference;
                        worst = std::max(worst, std::abs(value - reference));
                        ++counted;
                    }
                }
            }
            bias /= static_cast<double>(counted);
            const std::string what = std::string(c.name) + (flat ? ", flat" : ", ramps");
            EXPECT_LE(std::abs(bias), flat ? 0.0 : 0.25) << what;
            EXPECT_LE(worst, flat ? 0.0 : 2.0) << what;
            // The luma of a flat picture stays flat.
            EXPECT_EQ(out[static_cast<std::size_t>(c.dh / 2) * c.dw + c.dw / 2], 90) << what;
        }
    }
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
