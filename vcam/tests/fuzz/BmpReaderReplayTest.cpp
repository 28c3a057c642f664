// Replays the BMP fuzz target over mutations of valid files, so every build
// (also without a fuzzing compiler) runs the reader on damaged input.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "vcam/tests/TestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(BmpReaderReplay, MutatedFilesNeverReadOutside) {
    const std::vector<std::vector<std::uint8_t>> seeds = {
        vcamtest::makeBmp(17, 9, 24, 1, 2, 3), vcamtest::makeBmp(8, 8, 32, 1, 2, 3, true)};
    std::mt19937 random(12345);
    for (const auto& seed : seeds) {
        for (int round = 0; round < 4000; ++round) {
            std::vector<std::uint8_t> bytes = seed;
            const int edits = 1 + static_cast<int>(random() % 6);
            for (int e = 0; e < edits; ++e) {
                // Headers are where the damage matters most.
                const std::size_t at = random() % (random() % 3 == 0 ? bytes.size() : 60);
                bytes[at] = static_cast<std::uint8_t>(random());
            }
            if (random() % 5 == 0) {
                bytes.resize(random() % bytes.size());
            }
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        }
    }
}

}  // namespace
