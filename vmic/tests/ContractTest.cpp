/*
 * Pins parts of the shared section contract: magic words as bytes in memory, ring size per
 * latency, and the word order of a split counter.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "vmic/AudioSectionFormat.h"
#include "vmic/MorvaneMicApi.h"

namespace {

TEST(VmicContract, MagicWordsAreTheirAsciiInMemoryOrder) {
    std::uint32_t magic = vmic::kSectionMagic;
    std::uint32_t stats = vmic::kStatsRequestMagic;
    EXPECT_EQ(std::memcmp(&magic, "ZRVA", 4), 0);
    EXPECT_EQ(std::memcmp(&stats, "ZRM1", 4), 0);
}

TEST(VmicContract, RingSizeRule) {
    struct Case {
        int ms;
        // At 192 bytes per millisecond 500 gives 96000; 20 would give 3840 and is raised to the
        // floor of 19200.
        std::uint32_t ring;
    } cases[] = {{500, 96000}, {20, 19200}, {100, 19200}, {-5, 19200}, {1000, 192000}};
    for (const auto& c : cases) {
        EXPECT_EQ(vmic::ringSizeForMilliseconds(c.ms), c.ring) << c.ms;
    }
}

TEST(VmicContract, CounterJoin) {
    EXPECT_EQ(vmic::joinCounter(0x89abcdefu, 0x01234567u), 0x0123456789abcdefull);
}

}  // namespace
