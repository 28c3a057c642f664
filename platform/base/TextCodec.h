#pragma once

#include <string>
#include <string_view>

// Conversions between UTF-8 and the wide texts that exported functions take
// (wchar_t, UTF-32 on this system) or that Windows-shaped interfaces carry
// (UTF-16). Malformed input never fails: each invalid sequence, lone
// surrogate or out-of-range code point becomes U+FFFD.
namespace platform {

std::string utf8FromWide(std::wstring_view text);
std::wstring wideFromUtf8(std::string_view text);

std::string utf8FromUtf16(std::u16string_view text);
std::u16string utf16FromUtf8(std::string_view text);

}  // namespace platform
