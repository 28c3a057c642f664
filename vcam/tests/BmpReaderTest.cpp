/*
 * Checks the decoding of BMP bytes into NV12 pictures and the cleaning of paths and camera names
 * given as text. The bitmap tests build a valid file in memory with makeBmp, whose color arguments
 * run blue, green, red, and either decode it as it is or patch its bytes first. Decoding returns 0
 * on success and 13 on refusal. The text tests compare cleaned strings with exact results, null
 * input included.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vcam/BmpReader.h"
#include "vcam/TextArgument.h"
#include "vcam/tests/TestSupport.h"

namespace {

using namespace vcam;
using vcamtest::makeBmp;

// Writes v least significant byte first, as BMP headers store numbers: 17 becomes 17, 0, 0, 0. The
// caller must keep at + 3 inside the vector.
void setU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// NV12 shares one chroma pair among 2x2 pixels, so odd sides lose their last column or row:
// 1081x1921 becomes 1080x1920.
TEST(BmpReader, ReadsPicturesWithinLimits) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int width;
        int height;
    } cases[] = {
        {"24-bit", makeBmp(64, 32, 24, 255, 0, 0), 64, 32},
        {"32-bit top-down", makeBmp(64, 32, 32, 255, 0, 0, true), 64, 32},
        {"odd sides", makeBmp(1081, 1921, 32, 255, 0, 0), 1080, 1920},
        {"4097 wide", makeBmp(4097, 2, 24, 255, 0, 0), 4096, 2},
    };
    for (const Case& c : cases) {
        Nv12Image image;
        ASSERT_EQ(decodeBmpAsNv12(c.bytes.data(), c.bytes.size(), &image), 0u) << c.name;
        EXPECT_EQ(image.width, c.width) << c.name;
        EXPECT_EQ(image.height, c.height) << c.name;
        // Fatal on a mismatch, because the chroma reads below index into these bytes.
        ASSERT_EQ(image.bytes.size(), static_cast<std::size_t>(c.width) * c.height * 3 / 2);
        // Pure blue: U high, V low.
        const std::size_t uv = static_cast<std::size_t>(c.width) * c.height;
        // Chroma follows the luma plane, U before V: for 64x32 the first pair is at bytes 2048 and
        // 2049.
        EXPECT_GT(image.bytes[uv], 200) << c.name;
        EXPECT_LT(image.bytes[uv + 1], 130) << c.name;
    }
}

TEST(BmpReader, RowsComeBottomUpOrTopDown) {
    // Red top half, green bottom half, stored bottom-up.
    auto bmp = makeBmp(4, 4, 24, 0, 255, 0);
    // Four pixels of 3 bytes make 12, already a multiple of 4, so the rows carry no padding.
    const std::size_t row = 12;
    for (int y = 2; y < 4; ++y) {  // rows 2 and 3 of the file are the top
        for (int x = 0; x < 4; ++x) {
            // Pixels start after the 14-byte file header and 40-byte info header; row 2 begins at
            // 54 + 24 = 78.
            std::uint8_t* px = bmp.data() + 54 + y * row + x * 3;
            px[0] = 0;
            px[1] = 0;
            px[2] = 255;
        }
    }
    Nv12Image image;
    ASSERT_EQ(decodeBmpAsNv12(bmp.data(), bmp.size(), &image), 0u);
    // Byte 0 is the top left pixel; byte 12 is the start of the last row, as the picture is 4
    // wide.
    EXPECT_NEAR(image.bytes[0], 82, 3);    // red luma on top
    EXPECT_NEAR(image.bytes[12], 145, 3);  // green luma below
}

TEST(BmpReader, RefusesWhatDoesNotFit) {
    // Each broken case below is this valid file cut short or with one header field changed, so the
    // refusal comes from that change.
    const auto good = makeBmp(16, 16, 24, 1, 2, 3);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 54)},
        {"not BM",
         [&] {
             auto b = good;
             b[0] = 'X';
             return b;
         }()},
        {"8-bit",
         [&] {
             auto b = good;
             b[28] = 8;
             return b;
         }()},
        {"16-bit",
         [&] {
             auto b = good;
             b[28] = 16;
             return b;
         }()},
        {"compressed",
         [&] {
             auto b = good;
             // Offset 30 is the compression field, where 0 means plain pixels.
             setU32(b, 30, 1);
             return b;
         }()},
        {"offset past end",
         [&] {
             auto b = good;
             setU32(b, 10, 0x7FFFFFFF);
             return b;
         }()},
        {"offset inside header",
         [&] {
             auto b = good;
             setU32(b, 10, 20);
             return b;
         }()},
        {"info size huge",
         [&] {
             auto b = good;
             // So close to the 32-bit limit that adding 16 or more wraps around to a small number.
             setU32(b, 14, 0xFFFFFFF0u);
             return b;
         }()},
        {"height too big",
         [&] {
             auto b = good;
             // One row more than the file holds: 17 * 48 = 816 bytes needed, 768 present.
             setU32(b, 22, 17);
             return b;
         }()},
        {"width too big",
         [&] {
             auto b = good;
             setU32(b, 18, 4098);
             return b;
         }()},
        {"width 1",
         [&] {
             auto b = good;
             // Rounded down to an even width, this would leave no picture at all.
             setU32(b, 18, 1);
             return b;
         }()},
        {"lowest height",
         [&] {
             auto b = good;
             // A negative height marks a top-down picture, but this one has no positive
             // counterpart in an int.
             setU32(b, 22, static_cast<std::uint32_t>(INT_MIN));
             return b;
         }()},
        {"two planes",
         [&] {
             auto b = good;
             b[26] = 2;
             return b;
         }()},
    };
    for (const Case& c : cases) {
        Nv12Image image;
        EXPECT_EQ(decodeBmpAsNv12(c.bytes.data(), c.bytes.size(), &image), 13u) << c.name;
        // A refused file must leave no partial picture behind.
        EXPECT_TRUE(image.bytes.empty()) << c.name;
    }
    Nv12Image image;
    EXPECT_EQ(loadBmpAsNv12("/tmp/not-a-bitmap.png", &image), 13u);
}

TEST(TextArgument, PathsAndNamesAreCleaned) {
    EXPECT_EQ(cleanPathArgument(u"  \"verImg.bmp\"  "), u"verImg.bmp");
    EXPECT_EQ(cleanPathArgument(u"'a b'"), u"a b");
    // Blanks are trimmed outside the quotes only; those inside belong to the path.
    EXPECT_EQ(cleanPathArgument(u"\" x \""), u" x ");
    // Quotes come off only as a matching pair.
    EXPECT_EQ(cleanPathArgument(u"\"x'"), u"\"x'");
    EXPECT_EQ(cleanPathArgument(nullptr), u"");
    struct Case {
        const char16_t* in;
        std::u16string out;
    } names[] = {
        {u"  My:Cam*\x07  ", u"MyCam"},
        {u"?<>", u""},
        {u"\tA/B\\C|D\"E ", u"ABCDE"},
        {nullptr, u""},
    };
    // Outer blanks, control characters and characters such as : * ? < > | are dropped, and a name
    // made only of these comes out empty.
    for (const Case& c : names) {
        EXPECT_EQ(cleanFriendlyName(c.in), c.out);
    }
    const std::u16string hundred(100, u'x');
    // Names are cut to 64 characters.
    EXPECT_EQ(cleanFriendlyName(hundred.c_str()), std::u16string(64, u'x'));
    std::string full;
    // A bare file name resolves to the programs' folder.
    ASSERT_TRUE(resolveFullPath(u"verImg.bmp", &full));
    EXPECT_EQ(full, vcamtest::binFolder() + "/verImg.bmp");
}

}  // namespace
