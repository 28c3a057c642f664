#pragma once

#include <string>
#include <string_view>

// Conversions between the exports' wide strings (wchar_t, UTF-32 here) and
// UTF-8. Invalid code points become U+FFFD.
namespace vmic {

std::string utf8FromWide(const wchar_t* text);
std::wstring wideFromUtf8(std::string_view text);

}  // namespace vmic
