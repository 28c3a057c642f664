/*
 * Converts between byte sequences and hexadecimal text, so tests can write and compare binary data
 * as readable strings; the pointer form of the encoder does the work and the vector form forwards
 * to it.
 */
#pragma once

// Hexadecimal helpers shared by the AirPlay tests.

#include <cstdint>
#include <string>
#include <vector>

namespace airplay::test {

inline std::vector<uint8_t> unhex(const std::string& text) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : text) {
        if (c != ' ' && c != '\n') {
            digits += c;
        }
    }
    // Digits are taken in pairs, so an unpaired last one is dropped: "abc" gives only 0xab.
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}

inline std::string hex(const uint8_t* data, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; i++) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

inline std::string hex(const std::vector<uint8_t>& v) {
    return hex(v.data(), v.size());
}

}  // namespace airplay::test
