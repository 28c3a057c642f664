// Replays damaged BMP files through the reader, as its fuzz target does, and
// checks what the reader must guarantee whatever the bytes: a picture within
// the limits (even sides of 2 to 4096, NV12 bytes to match) or kInvalidData,
// and kInvalidData for a file cut short. Each input is an allocation of its
// exact size, so the sanitizer builds also catch a read past its end.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "vcam/BmpReader.h"
#include "vcam/tests/TestSupport.h"

namespace {

constexpr std::uint32_t kInvalidData = 13;

std::vector<std::vector<std::uint8_t>> seeds() {
    return {vcamtest::makeBmp(17, 9, 24, 1, 2, 3), vcamtest::makeBmp(8, 8, 32, 1, 2, 3, true)};
}

void expectPictureOrInvalid(const std::vector<std::uint8_t>& bytes) {
    vcam::Nv12Image image;
    const std::uint32_t result = vcam::decodeBmpAsNv12(bytes.data(), bytes.size(), &image);
    if (result != 0) {
        ASSERT_EQ(result, kInvalidData);
        return;
    }
    ASSERT_GE(image.width, 2);
    ASSERT_GE(image.height, 2);
    ASSERT_LE(image.width, 4096);
    ASSERT_LE(image.height, 4096);
    ASSERT_EQ(image.width % 2, 0);
    ASSERT_EQ(image.height % 2, 0);
    ASSERT_EQ(image.bytes.size(), static_cast<std::size_t>(image.width) *
                                      static_cast<std::size_t>(image.height) * 3 / 2);
}

TEST(BmpReaderReplay, MutatedFilesGiveAPictureWithinLimitsOrInvalidData) {
    std::mt19937 random(12345);
    for (const auto& seed : seeds()) {
        for (int round = 0; round < 4000; ++round) {
            std::vector<std::uint8_t> bytes = seed;
            const int edits = 1 + static_cast<int>(random() % 6);
            for (int e = 0; e < edits; ++e) {
                // Headers are where the damage matters most.
                const std::size_t at = random() % (random() % 3 == 0 ? bytes.size() : 60);
                bytes[at] = static_cast<std::uint8_t>(random());
            }
            if (random() % 5 == 0) {
                bytes = std::vector<std::uint8_t>(
                    bytes.begin(),
                    bytes.begin() + static_cast<std::ptrdiff_t>(random() % bytes.size()));
            }
            expectPictureOrInvalid(bytes);
            ASSERT_FALSE(HasFatalFailure()) << "round " << round;
        }
    }
}

TEST(BmpReaderReplay, FileCutShortIsInvalid) {
    for (const auto& seed : seeds()) {
        vcam::Nv12Image whole;
        ASSERT_EQ(vcam::decodeBmpAsNv12(seed.data(), seed.size(), &whole), 0u);
        for (std::size_t cut = 0; cut < seed.size(); ++cut) {
            const std::vector<std::uint8_t> bytes(seed.begin(),
                                                  seed.begin() + static_cast<std::ptrdiff_t>(cut));
            vcam::Nv12Image image;
            EXPECT_EQ(vcam::decodeBmpAsNv12(bytes.data(), bytes.size(), &image), kInvalidData)
                << "cut at " << cut << " of " << seed.size();
        }
    }
}

}  // namespace
