// The fuzz entry replayed in every build over its seed corpus and over every
// truncation of each seed: nothing escapes but CableTruncation, which the
// entry catches.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(QtCaptureReplayTest, SeedsAndTheirTruncationsParse) {
    std::size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(OZRA_QTCAPTURE_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                              std::istreambuf_iterator<char>());
        for (std::size_t n = 0; n <= bytes.size(); ++n) {
            EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), n), 0);
        }
        ++seeds;
    }
    EXPECT_GT(seeds, 0u);
}

}  // namespace
