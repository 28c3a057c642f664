#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// 128-bit class and interface identifiers in the registry's text form
// "{F0EC7409-FF00-45C4-ABBF-ADB13FEE53C4}" (braces, upper-case hex). The
// memory layout is the usual one (three little-endian fields, then eight
// bytes), so identifiers can sit inside binary structures shared between
// processes of either bitness.
namespace platform::com {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    bool operator==(const Guid&) const = default;
    bool isNull() const { return *this == Guid{}; }

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
    std::string toString() const;
    // Accepts the form above with or without braces, any hex case.
    static std::optional<Guid> parse(std::string_view text);
};
static_assert(sizeof(Guid) == 16);

// A compile-time literal: makeGuid(0xF0EC7409, 0xFF00, 0x45C4, 0xAB, ...).
constexpr Guid makeGuid(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3, std::uint8_t b0,
                        std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                        std::uint8_t b5, std::uint8_t b6, std::uint8_t b7) {
    return Guid{d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};
}

}  // namespace platform::com
