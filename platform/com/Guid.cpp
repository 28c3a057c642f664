/*
 * Converts identifiers to and from their text form. Parsing strips optional braces, then moves one
 * position through the remaining 36 characters with helpers that check the bounds before they
 * read. The first mismatch gives an empty optional, so a partly filled value is never returned.
 */
#include "platform/com/Guid.h"

#include <cstdio>

namespace platform::com {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        // For example 'c' gives 2 + 10 = 12.
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads `digits` hex digits at `pos`.
bool readHex(std::string_view text, std::size_t& pos, int digits, std::uint64_t& out) {
    out = 0;
    for (int i = 0; i < digits; ++i, ++pos) {
        if (pos >= text.size()) {
            return false;
        }
        const int v = hexValue(text[pos]);
        if (v < 0) {
            return false;
        }
        // "1F" goes from 1 to 1 * 16 + 15 = 31. Up to 16 digits fit in `out`; the callers here ask
        // for at most 8.
        out = out * 16 + static_cast<std::uint64_t>(v);
    }
    return true;
}

bool expectChar(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) {
        return false;
    }
    ++pos;
    return true;
}

}  // namespace

std::string Guid::toString() const {
    // The text has 38 characters, 39 with the terminator.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(data1), data2, data3, data4[0], data4[1], data4[2],
                  data4[3], data4[4], data4[5], data4[6], data4[7]);
    return buffer;
}

std::optional<Guid> Guid::parse(std::string_view text) {
    const bool braces = !text.empty() && text.front() == '{';
    if (braces) {
        // 36 characters plus two braces. An opening brace without its partner is refused here.
        if (text.size() != 38 || text.back() != '}') {
            return std::nullopt;
        }
        text = text.substr(1, 36);
    }
    if (text.size() != 36) {
        return std::nullopt;
    }
    Guid g;
    std::size_t pos = 0;
    std::uint64_t v = 0;
    if (!readHex(text, pos, 8, v)) {
        return std::nullopt;
    }
    g.data1 = static_cast<std::uint32_t>(v);
    if (!expectChar(text, pos, '-') || !readHex(text, pos, 4, v)) {
        return std::nullopt;
    }
    g.data2 = static_cast<std::uint16_t>(v);
    if (!expectChar(text, pos, '-') || !readHex(text, pos, 4, v)) {
        return std::nullopt;
    }
    g.data3 = static_cast<std::uint16_t>(v);
    if (!expectChar(text, pos, '-')) {
        return std::nullopt;
    }
    for (int i = 0; i < 8; ++i) {
        // The first two bytes form the fourth group, so a hyphen is due before the third byte.
        if (i == 2 && !expectChar(text, pos, '-')) {
            return std::nullopt;
        }
        if (!readHex(text, pos, 2, v)) {
            return std::nullopt;
        }
        g.data4[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    }
    // No check for leftover text is needed: 32 digits and 4 hyphens use up exactly 36 characters.
    return g;
}

}  // namespace platform::com
