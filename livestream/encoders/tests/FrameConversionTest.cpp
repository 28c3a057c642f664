/*
 * Checks the size arithmetic, colour choices and pixel output that turn a device or local media
 * picture into a planar 4:2:0 canvas for the stream. Expected sizes sit in tables beside their
 * inputs, so a change of rounding shows up as a changed number. The pure size and colour functions
 * are tested first, then whole conversions on synthetic pictures whose pixels are known
 * beforehand. Device pictures are stretched or cropped to fill the canvas, while local media is
 * fitted inside it with black bars. Converters hand back their result through a shared buffer that
 * a refusal leaves empty.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "livestream/encoders/common/PictureFormats.h"
#include "livestream/encoders/device/DeviceFrameConversion.h"
#include "livestream/encoders/localmedia/LocalMediaFrameConversion.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "media/tests/support/FrameIndexPattern.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace livestream {
namespace {

using Buffer = std::shared_ptr<const std::vector<std::uint8_t>>;

// Both helpers give 0 for zero, negative, NaN and out-of-int input such as 3e9, so a bad size
// never turns into a plausible one.
TEST(FrameConversion, EvenRounding) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x;
        int ceil;
        int round;
    };
    // Halves round up: 5.0 is 2.5 pairs, which becomes 3 pairs or 6. Any small positive value
    // still gives 2, as 0.4 shows, and only the rounding variant caps its result, turning 1e6 into
    // 1920.
    const Case cases[] = {
        {4.0, 4, 4},          {4.2, 6, 4}, {5.0, 6, 6},  {3.0, 4, 4}, {0.4, 2, 2},
        {1e6, 1000000, 1920}, {0.0, 0, 0}, {-3.0, 0, 0}, {nan, 0, 0}, {3e9, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ceilToEven(c.x), c.ceil) << c.x;
        EXPECT_EQ(roundToEvenCapped(c.x), c.round) << c.x;
    }
}

// The long side becomes 1920 and the other follows the picture's shape, rounded to the nearest
// even number. Orientation 1 fixes the width and 2 fixes the height; 0 is refused, as is an empty
// side.
TEST(FrameConversion, SourceShapedCanvas) {
    struct Case {
        int width;
        int height;
        std::uint8_t orientation;
        bool ok;
        int canvasWidth;
        int canvasHeight;
    };
    // 2340x1080 gives 1080 * 1920 / 2340 = 886.2, hence 886, while 1170x2532 gives 887.2, which is
    // nearer to 888 than to 886. Tiny pictures are enlarged in the same way, so 3x1 becomes
    // 1920x640.
    const Case cases[] = {
        {2340, 1080, 1, true, 1920, 886}, {1080, 2340, 2, true, 886, 1920},
        {1366, 768, 1, true, 1920, 1080}, {1000, 1000, 1, true, 1920, 1920},
        {1170, 2532, 2, true, 888, 1920}, {1, 2, 2, true, 960, 1920},
        {3, 1, 1, true, 1920, 640},       {0, 10, 1, false, 0, 0},
        {100, 100, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        int width = 0;
        int height = 0;
        EXPECT_EQ(computeSourceShapedCanvas(c.width, c.height, c.orientation, &width, &height),
                  c.ok)
            << c.width << "x" << c.height;
        if (c.ok) {
            EXPECT_EQ(width, c.canvasWidth) << c.width << "x" << c.height;
            EXPECT_EQ(height, c.canvasHeight) << c.width << "x" << c.height;
        }
    }
    // Missing output pointers must be refused rather than written through.
    EXPECT_FALSE(computeSourceShapedCanvas(10, 10, 1, nullptr, nullptr));
}

// Cover scaling takes the larger of the two side ratios, so the scaled picture reaches past the
// canvas on one side at most and leaves no bar.
TEST(FrameConversion, CoverSizeForTheFixedCanvas) {
    struct Case {
        int width;
        int height;
        int canvasWidth;
        int canvasHeight;
        bool ok;
        int scaledWidth;
        int scaledHeight;
    };
    // For 1000x703 the ratios are 1.92 and 1.54; 1.92 wins and 703 * 1.92 = 1349.8 is raised to
    // the even 1350. For 100x1 the height ratio of 1080 would need a width of 108000, which is
    // refused.
    const Case cases[] = {
        {2340, 1080, 1920, 1080, true, 2340, 1080}, {1280, 720, 1920, 1080, true, 1920, 1080},
        {640, 480, 1920, 1080, true, 1920, 1440},   {1000, 703, 1920, 1080, true, 1920, 1350},
        {1080, 2340, 1080, 1920, true, 1080, 2340}, {1080, 2340, 1920, 1080, true, 1920, 4160},
        {100, 1, 1920, 1080, false, 0, 0},          {0, 1, 1920, 1080, false, 0, 0},
    };
    for (const Case& c : cases) {
        int width = 0;
        int height = 0;
        EXPECT_EQ(
            computeCoverSize(c.width, c.height, c.canvasWidth, c.canvasHeight, &width, &height),
            c.ok)
            << c.width << "x" << c.height;
        if (c.ok) {
            EXPECT_EQ(width, c.scaledWidth) << c.width << "x" << c.height;
            EXPECT_EQ(height, c.scaledHeight) << c.width << "x" << c.height;
        }
    }
}

// An explicit tag for a supported matrix wins over the picture size; the size decides only when
// the frame carries no colour space.
TEST(FrameConversion, ColourMatrixAndRangeChoice) {
    struct Case {
        int width;
        int height;
        AVColorSpace space;
        int expected;
    };
    // Untagged pictures change from BT.601 to BT.709 between 576 and 577 rows. A BT.2020 tag is
    // mapped to BT.709, and a 1920x1080 picture tagged SMPTE 170M keeps BT.601 in spite of its
    // size.
    const Case cases[] = {
        {720, 576, AVCOL_SPC_UNSPECIFIED, SWS_CS_ITU601},
        {720, 577, AVCOL_SPC_UNSPECIFIED, SWS_CS_ITU709},
        {1280, 720, AVCOL_SPC_UNSPECIFIED, SWS_CS_ITU709},
        {1280, 720, AVCOL_SPC_BT2020_NCL, SWS_CS_ITU709},
        {1920, 1080, AVCOL_SPC_SMPTE170M, SWS_CS_ITU601},
        {1920, 1080, AVCOL_SPC_BT470BG, SWS_CS_ITU601},
        {640, 480, AVCOL_SPC_BT709, SWS_CS_ITU709},
        {640, 480, AVCOL_SPC_FCC, SWS_CS_FCC},
        {640, 480, AVCOL_SPC_SMPTE240M, SWS_CS_SMPTE240M},
    };
    for (const Case& c : cases) {
        // A zeroed frame without pixel buffers is enough here, because the choice rests on the
        // header fields alone.
        AVFrame frame{};
        frame.width = c.width;
        frame.height = c.height;
        frame.colorspace = c.space;
        EXPECT_EQ(swsColorspaceForFrame(&frame), c.expected) << c.width << "x" << c.height;
    }
    EXPECT_EQ(swsColorspaceForFrame(nullptr), SWS_CS_ITU601);
    // The YUVJ formats have the same memory layout as their YUV twins and differ only in meaning
    // full range, so the range has to be asked for separately through isFullRangePixelFormat.
    EXPECT_EQ(plainPixelFormat(AV_PIX_FMT_YUVJ420P), AV_PIX_FMT_YUV420P);
    EXPECT_EQ(plainPixelFormat(AV_PIX_FMT_NV12), AV_PIX_FMT_NV12);
    EXPECT_TRUE(isFullRangePixelFormat(AV_PIX_FMT_YUVJ444P));
    EXPECT_FALSE(isFullRangePixelFormat(AV_PIX_FMT_YUV420P));
}

// The painted index band survives scaling onto the canvas (crops are
// checked pixel by pixel below).
TEST(FrameConversion, DevicePicturesCoverOrFillTheCanvas) {
    struct Case {
        const char* what;
        int width;
        int height;
        bool proportion16_9;
        int canvasWidth;
        int canvasHeight;
    };
    const Case cases[] = {
        {"portrait phone on its source-shaped canvas", 1080, 2340, false, 886, 1920},
        {"a turned phone stretched onto the old canvas", 2340, 1080, false, 886, 1920},
        {"a picture of the canvas size", 886, 1920, false, 886, 1920},
    };
    for (const Case& c : cases) {
        // Both constructor settings must meet the same expectations, so each picture goes through
        // a fresh converter of either kind.
        for (bool plain : {false, true}) {
            DeviceFrameConverter converter(plain);
            const auto input = testing::makePicture(c.width, c.height, 77);
            Buffer out;
            ASSERT_TRUE(converter.convert(*input, c.width >= c.height ? 1 : 2, c.proportion16_9,
                                          c.canvasWidth, c.canvasHeight, &out))
                << c.what;
            // One byte per pixel of luma plus two quarter-size chroma planes, without row padding:
            // 886 * 1920 * 3 / 2 = 2551680 bytes.
            ASSERT_EQ(out->size(),
                      static_cast<std::size_t>(c.canvasWidth) * c.canvasHeight * 3 / 2);
            // The last argument is the row stride, which equals the canvas width because the
            // output rows are packed.
            EXPECT_EQ(media::testing::readFrameIndex(out->data(), c.canvasWidth, c.canvasHeight,
                                                     c.canvasWidth),
                      77)
                << c.what;
        }
    }
}

// A cover of the picture's own size is a pure crop: the canvas is the
// picture's centre, planes and all.
TEST(FrameConversion, TheSixteenByNineCropTakesTheCentre) {
    struct Case {
        int width;
        int height;
        int canvasWidth;
        int canvasHeight;
        int x;
        int y;
    };
    // The offsets are half of what is cut away: (2340 - 1920) / 2 = 210 on the long side and 0 on
    // the side that already fits.
    const Case cases[] = {
        {2340, 1080, 1920, 1080, 210, 0},
        {1080, 2340, 1080, 1920, 0, 210},
    };
    for (const Case& c : cases) {
        DeviceFrameConverter converter(false);
        // The input is already limited-range BT.709, so neither range nor matrix work alters the
        // samples and they can be compared for equality.
        const auto input = testing::makePicture(c.width, c.height, 9, AV_PIX_FMT_YUV420P,
                                                AVCOL_RANGE_MPEG, AVCOL_SPC_BT709);
        Buffer out;
        ASSERT_TRUE(converter.convert(*input, c.width >= c.height ? 1 : 2, true, c.canvasWidth,
                                      c.canvasHeight, &out));
        const std::size_t luma = static_cast<std::size_t>(c.canvasWidth) * c.canvasHeight;
        // The probes take the first pixel, the right edge in row 7 and a point in the last row, so
        // a wrong offset or stride shows on at least one of them.
        for (const auto& [col, row] : {std::pair{0, 0}, std::pair{c.canvasWidth - 1, 7},
                                       std::pair{c.canvasWidth / 3, c.canvasHeight - 1}}) {
            // The input is addressed through linesize, since its rows may be padded, whereas
            // output rows are exactly canvasWidth apart. Output pixel 0,0 of the landscape case
            // comes from input column 210.
            EXPECT_EQ((*out)[static_cast<std::size_t>(row) * c.canvasWidth + col],
                      input->data[0][(row + c.y) * input->linesize[0] + col + c.x])
                << col << "," << row;
            const int chromaCol = col / 2;
            const int chromaRow = row / 2;
            // The first chroma plane starts right after the luma and has half its width and
            // height, so the crop offset halves as well, from 210 to 105.
            EXPECT_EQ(
                (*out)[luma + static_cast<std::size_t>(chromaRow) * (c.canvasWidth / 2) +
                       chromaCol],
                input->data[1][(chromaRow + c.y / 2) * input->linesize[1] + chromaCol + c.x / 2]);
        }
    }
}

// Sizes or orientations that cannot give a valid canvas make convert return false, and none of the
// refused calls may leave a buffer behind.
TEST(FrameConversion, DeviceRefusals) {
    DeviceFrameConverter converter(false);
    const auto input = testing::makePicture(1080, 2340, 1);
    Buffer out;
    EXPECT_FALSE(converter.convert(*input, 2, false, 887, 1920, &out)) << "odd canvas side";
    EXPECT_FALSE(converter.convert(*input, 0, false, 886, 1920, &out)) << "no orientation";
    // Covering 1920x1080 from 100x2 needs a scale of 540, which would make the picture 54000 wide.
    const auto strip = testing::makePicture(100, 2, 1);
    EXPECT_FALSE(converter.convert(*strip, 1, true, 1920, 1080, &out)) << "cover beyond 8192";
    EXPECT_FALSE(out);
}

// Black in any input range comes out as limited-range black (Y 16), white
// as Y 235, whether or not the picture needs scaling.
TEST(FrameConversion, FullRangeInputComesOutLimited) {
    struct Case {
        const char* what;
        AVPixelFormat format;
        AVColorRange range;
        std::uint8_t black;
        std::uint8_t white;
    };
    // Full range can be announced by the pixel format alone, as in the first row, or by the range
    // tag alone, as in the second; either must trigger the compression of 0..255 to 16..235.
    const Case cases[] = {
        {"YUVJ420P", AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_UNSPECIFIED, 0, 255},
        {"YUV420P tagged full", AV_PIX_FMT_YUV420P, AVCOL_RANGE_JPEG, 0, 255},
        {"YUV420P limited", AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, 16, 235},
    };
    for (const Case& c : cases) {
        // 1280x720 has to be scaled by 1.5 while 1920x1080 already fits, so a shortcut for equal
        // sizes cannot skip the range conversion unnoticed.
        for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
            for (bool plain : {false, true}) {
                DeviceFrameConverter converter(plain);
                for (const auto& [luma, expected] :
                     {std::pair{c.black, 16}, std::pair{c.white, 235}}) {
                    const auto input =
                        testing::makeFlatPicture(width, height, c.format, luma, 128, 128, c.range);
                    Buffer out;
                    ASSERT_TRUE(converter.convert(*input, 1, true, 1920, 1080, &out)) << c.what;
                    // Reads the pixel at column 960 of row 540, the middle of the canvas; the
                    // tolerance of 1 allows for rounding in the scaler.
                    EXPECT_NEAR((*out)[1920 * 540 + 960], expected, 1)
                        << c.what << " " << width << "x" << height << " plain " << plain;
                }
            }
        }
    }
}

// Fitting uses the smaller side ratio and rounds down to even sizes; what remains is split into
// bars whose offset is even too, which keeps the half-size chroma planes aligned with the luma.
TEST(FrameConversion, LocalMediaLetterboxing) {
    struct Case {
        int width;
        int height;
        int canvasWidth;
        int canvasHeight;
        int fittedWidth;
        int fittedHeight;
        int xOffset;
        int yOffset;
    };
    // 1080x1920 on 1920x1080 scales by 0.5625 to 607.5 and so to 606 wide; (1920 - 606) / 2 = 657
    // then drops to 656. In the second row 1470 spare rows give 735, which drops to 734.
    const Case cases[] = {
        {640, 480, 1920, 1080, 1440, 1080, 240, 0},
        {1920, 800, 1080, 1920, 1080, 450, 0, 734},
        {1920, 1080, 1920, 1080, 1920, 1080, 0, 0},
        {1080, 1920, 1920, 1080, 606, 1080, 656, 0},
    };
    // One scaler serves all cases, so it has to cope with input and output sizes that change from
    // call to call.
    PictureScaler scaler;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        int fittedWidth = 0;
        int fittedHeight = 0;
        fitInsideCanvas(c.width, c.height, c.canvasWidth, c.canvasHeight, &fittedWidth,
                        &fittedHeight);
        EXPECT_EQ(fittedWidth, c.fittedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(fittedHeight, c.fittedHeight) << c.width << "x" << c.height;

        // Full-range white on the canvas: white inside the picture, limited
        // black (16) in the bars.
        const auto input = testing::makeFlatPicture(c.width, c.height, AV_PIX_FMT_YUVJ420P, 255,
                                                    128, 128, AVCOL_RANGE_JPEG);
        Buffer out;
        ASSERT_TRUE(convertLocalMediaFrame(*input, c.canvasWidth, c.canvasHeight, scaler, &out));
        const auto lumaAt = [&](int x, int y) {
            return (*out)[static_cast<std::size_t>(y) * c.canvasWidth + x];
        };
        // The two white probes lie two pixels inside opposite corners, clear of the border between
        // picture and bar.
        EXPECT_NEAR(lumaAt(c.xOffset + 2, c.yOffset + 2), 235, 1);
        EXPECT_NEAR(lumaAt(c.xOffset + c.fittedWidth - 3, c.yOffset + c.fittedHeight - 3), 235, 1);
        // Bars exist only where the offset is positive; without this test the probe would read
        // column -1. The two columns checked are the last of the left bar and the first of the
        // right one.
        if (c.xOffset > 0) {
            EXPECT_EQ(lumaAt(c.xOffset - 1, c.canvasHeight / 2), 16);
            EXPECT_EQ(lumaAt(c.xOffset + c.fittedWidth, c.canvasHeight / 2), 16);
        }
        if (c.yOffset > 0) {
            EXPECT_EQ(lumaAt(c.canvasWidth / 2, c.yOffset - 1), 16);
            EXPECT_EQ(lumaAt(c.canvasWidth / 2, c.yOffset + c.fittedHeight), 16);
        }
        const std::size_t luma = static_cast<std::size_t>(c.canvasWidth) * c.canvasHeight;
        // This is the first byte of the first chroma plane. In the case without bars it belongs to
        // the picture, which was painted with neutral chroma and so gives 128 too.
        EXPECT_EQ((*out)[luma], 128) << "neutral chroma in the bars";
    }
    Buffer out;
    // A 1280x720 canvas is refused by the conversion and by the blank canvas alike, although its
    // sides are even and its shape is 16:9.
    EXPECT_FALSE(convertLocalMediaFrame(*testing::makePicture(64, 64, 0), 1280, 720, scaler, &out));
    EXPECT_FALSE(makeBlankCanvas(1280, 720));
    const Buffer black = makeBlankCanvas(1080, 1920);
    ASSERT_TRUE(black);
    EXPECT_EQ((*black)[0], 16);
    // The last byte belongs to the last chroma plane, so 128 there shows that the chroma was
    // filled to the very end.
    EXPECT_EQ(black->back(), 128);
}

}  // namespace
}  // namespace livestream
