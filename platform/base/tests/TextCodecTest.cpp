/*
 * Checks the conversions between UTF-8, wide and UTF-16 text in both directions. Malformed input
 * must still convert, with U+FFFD in place of what cannot be decoded.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/base/TextCodec.h"

namespace {

using platform::utf16FromUtf8;
using platform::utf8FromUtf16;
using platform::utf8FromWide;
using platform::wideFromUtf8;

TEST(TextCodec, RoundTripsEveryPlane) {
    // Holds sequences of one to four bytes: ASCII, U+00E4, U+20AC and U+1F600. The last needs a
    // surrogate pair in UTF-16.
    const std::string utf8 = "pipe=a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(wideFromUtf8(utf8), L"pipe=a\u00e4\u20ac\U0001F600");
    EXPECT_EQ(utf8FromWide(wideFromUtf8(utf8)), utf8);
    EXPECT_EQ(utf16FromUtf8(utf8), u"pipe=a\u00e4\u20ac\U0001F600");
    EXPECT_EQ(utf8FromUtf16(utf16FromUtf8(utf8)), utf8);
}

TEST(TextCodec, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        const char* what;
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"stray continuation byte", "a\x80z", L"a\uFFFDz"},
        {"truncated sequence at the end", "a\xE2\x82", L"a\uFFFD\uFFFD"},
        {"overlong encoding", "\xC0\xAF", L"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead byte", "\xFF", L"\uFFFD"},
    };
    // Each rejected byte gives its own U+FFFD, so the truncated E2 82 yields two and the encoded
    // surrogate three.
    for (const Case& c : cases) {
        EXPECT_EQ(wideFromUtf8(c.utf8), c.wide) << c.what;
    }
    // 0x110000 is one past the last code point.
    EXPECT_EQ(utf8FromWide(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
    EXPECT_EQ(utf8FromUtf16(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
