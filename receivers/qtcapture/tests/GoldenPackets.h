/*
 * Spells out the expected packets as constants plus the few values that vary, for tests to compare
 * with what the protocol sent. The small helpers turn numbers, FourCCs and text into little-endian
 * or raw bytes, and cat() joins them in wire order. Lengths are literals that nothing here checks:
 * a part that changes size needs its own length and that of each record around it changed by hand.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// The PC's packets written out field by field from the protocol's tables
// (lengths and offsets as the tables give them, not computed), for
// byte-exact comparisons. Independent of the encoder under test.
namespace receivers::qtcapture::golden {

using Bytes = std::vector<std::uint8_t>;

inline Bytes le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

inline Bytes le64(std::uint64_t v) {
    Bytes out;
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    return out;
}

// Writes the bit pattern of the double, so comparisons are exact and not within a tolerance.
inline Bytes f64(double v) {
    return le64(std::bit_cast<std::uint64_t>(v));
}

// A FourCC as it travels: its letters reversed.
inline Bytes cc(const char (&letters)[5]) {
    // "ping" becomes 'g' 'n' 'i' 'p', the same bytes as le32() of its number 0x70696E67.
    return {static_cast<std::uint8_t>(letters[3]), static_cast<std::uint8_t>(letters[2]),
            static_cast<std::uint8_t>(letters[1]), static_cast<std::uint8_t>(letters[0])};
}

inline Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

inline Bytes ping() {
    return cat({le32(16), cc("ping"), le32(0), le32(1)});
}

// 4 length, 4 tag, 8 correlation id and two zero words make 24.
inline Bytes reply24(std::uint64_t q) {
    return cat({le32(24), cc("rply"), le64(q), le32(0), le32(0)});
}

// The same head as reply24(), but an 8-byte clock takes the place of the last word, which gives
// 28.
inline Bytes reply28(std::uint64_t q, std::uint64_t clock) {
    return cat({le32(28), cc("rply"), le64(q), le32(0), le64(clock)});
}

inline Bytes replySkew(std::uint64_t q, double skew) {
    return cat({le32(28), cc("rply"), le64(q), le32(0), f64(skew)});
}

// After the 20-byte head comes a 24-byte media time: the value in nanoseconds, the scale of
// 1000000000 per second, flags of 1 and a zero epoch.
inline Bytes replyTime(std::uint64_t q, std::int64_t elapsedNs) {
    return cat({le32(44), cc("rply"), le64(q), le32(0), le64(static_cast<std::uint64_t>(elapsedNs)),
                le32(1000000000), le32(1), le64(0)});
}

inline Bytes replyAfmt(std::uint64_t q) {
    // The lengths nest: 13 + 13 + 8 = 34 for the entry, 42 with the dictionary header, 62 with the
    // 20-byte head. The number is a type byte of 3 and a 32-bit zero.
    return cat({le32(62), cc("rply"), le64(q), le32(0), le32(42), cc("dict"), le32(34), cc("keyv"),
                le32(13), cc("strk"), text("Error"), le32(13), cc("nmbv"), Bytes{3}, le32(0)});
}

inline Bytes need(std::uint64_t clock) {
    return cat({le32(20), cc("asyn"), le64(clock), cc("need")});
}

inline Bytes hpd1() {
    // The numbers in the comments are byte offsets from the packet's start. The size dictionary is
    // 8 + 38 + 39 = 85 bytes, its entry 8 + 19 + 85 = 112, and the outer dictionary 8 + 32 + 112 =
    // 152. The clock field is always 1 here, whereas hpa1() takes it as a parameter.
    return cat({le32(172), cc("asyn"), le64(1), cc("hpd1"),
                // 20
                le32(152), cc("dict"),
                // 28
                le32(32), cc("keyv"), le32(15), cc("strk"), text("Vorelin"), le32(9), cc("bulv"),
                Bytes{1},
                // 60
                le32(112), cc("keyv"), le32(19), cc("strk"), text("DisplaySize"),
                // 87
                le32(85), cc("dict"),
                // 95
                le32(38), cc("keyv"), le32(13), cc("strk"), text("Width"), le32(17), cc("nmbv"),
                Bytes{6}, f64(1024.0),
                // 133
                le32(39), cc("keyv"), le32(14), cc("strk"), text("Height"), le32(17), cc("nmbv"),
                Bytes{6}, f64(720.0)});
}

inline Bytes hpa1(std::uint64_t deviceAudioClock) {
    // 8 + 8 * 4 + 8 + 8 = 56 bytes, which the 8-byte "datv" header below brings to 64. The rate
    // appears once in front and twice more at the end.
    const Bytes audioDescription =
        cat({f64(48000.0), cc("lpcm"), le32(12), le32(4), le32(1), le32(4), le32(2), le32(16),
             le32(0), f64(48000.0), f64(48000.0)});
    // The six entries add up to 309, and the dictionary header makes 317. Two of the doubles are
    // given as bit patterns, so no decimal conversion can alter them.
    return cat({le32(337), cc("asyn"), le64(deviceAudioClock), cc("hpa1"),
                // 20
                le32(317), cc("dict"),
                // 28
                le32(52), cc("keyv"), le32(27), cc("strk"), text("BufferAheadInterval"), le32(17),
                cc("nmbv"), Bytes{6}, le64(0x3FB2B020C49BA5E4),
                // 80
                le32(40), cc("keyv"), le32(17), cc("strk"), text("deviceUID"), le32(15), cc("strv"),
                text("Vorelin"),
                // 120
                le32(46), cc("keyv"), le32(21), cc("strk"), text("ScreenLatency"), le32(17),
                cc("nmbv"), Bytes{6}, le64(0x3FA47AE147AE147B),
                // 166
                le32(87), cc("keyv"), le32(15), cc("strk"), text("formats"), le32(64), cc("datv"),
                audioDescription,
                // 253
                le32(43), cc("keyv"), le32(22), cc("strk"), text("EDIDAC3Support"), le32(13),
                cc("nmbv"), Bytes{3}, le32(0),
                // 296
                le32(41), cc("keyv"), le32(18), cc("strk"), text("deviceName"), le32(15),
                cc("strv"), text("Vorelin")});
}

}  // namespace receivers::qtcapture::golden
