/*
 * Defines a 16-byte identifier that compares field by field, and a parser that turns its text form
 * into a constant during compilation. The parser reads groups of hex digits at fixed offsets, so a
 * malformed digit stops the build instead of failing at run time.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// A 128-bit interface, class or format identifier in the usual memory layout
// (Data1..Data3 little-endian words, Data4 bytes). Built at compile time from
// its text form: guid("7EDA2950-BF9F-11D0-871F-00A0C911B544").
namespace platform::portdriver {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    friend constexpr bool operator==(const Guid& a, const Guid& b) {
        if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) {
            return false;
        }
        for (int i = 0; i < 8; ++i) {
            if (a.data4[i] != b.data4[i]) {
                return false;
            }
        }
        return true;
    }
    std::string toString() const;
};
// The fields take 4 + 2 + 2 + 8 bytes, so this holds only without padding.
static_assert(sizeof(Guid) == 16);

namespace detail {
// Reaching the throw is not allowed in a constant expression, which is what turns a bad digit into
// a compile error.
constexpr std::uint32_t hexDigit(char c) {
    return c >= '0' && c <= '9'   ? static_cast<std::uint32_t>(c - '0')
           : c >= 'a' && c <= 'f' ? static_cast<std::uint32_t>(c - 'a' + 10)
           : c >= 'A' && c <= 'F' ? static_cast<std::uint32_t>(c - 'A' + 10)
                                  : throw "bad hex digit";
}
// Each step shifts by one hex digit: "1F" gives 1, then 1 * 16 + 15 = 31. Eight digits just fill
// the 32-bit result.
constexpr std::uint32_t hexValue(const char* text, int digits) {
    std::uint32_t value = 0;
    for (int i = 0; i < digits; ++i) {
        value = value * 16 + hexDigit(text[i]);
    }
    return value;
}
}  // namespace detail

// Text form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (36 characters).
consteval Guid guid(const char (&text)[37]) {
    // The offsets 9, 14, 19 and 24 step over the dashes at 8, 13, 18 and 23.
    Guid g;
    g.data1 = detail::hexValue(text, 8);
    g.data2 = static_cast<std::uint16_t>(detail::hexValue(text + 9, 4));
    g.data3 = static_cast<std::uint16_t>(detail::hexValue(text + 14, 4));
    g.data4[0] = static_cast<std::uint8_t>(detail::hexValue(text + 19, 2));
    g.data4[1] = static_cast<std::uint8_t>(detail::hexValue(text + 21, 2));
    for (int i = 0; i < 6; ++i) {
        g.data4[2 + i] = static_cast<std::uint8_t>(detail::hexValue(text + 24 + 2 * i, 2));
    }
    return g;
}

inline constexpr Guid kNullGuid{};

}  // namespace platform::portdriver
