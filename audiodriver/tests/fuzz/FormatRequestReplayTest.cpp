// Replays the format-request fuzz target over mutations of valid requests,
// so every build (also without a fuzzing compiler) runs the format paths on
// damaged input.
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/portdriver/KsTypes.h"
#include "platform/portdriver/PoolAllocator.h"

// The declaration repeats the fuzz target's signature with C linkage, so the test calls the same
// entry point a fuzzing engine would, one buffer per call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace pd = platform::portdriver;

// Lays out one target input: the selector byte, the format structure and, on request, a 48-byte
// attribute list directly behind it. The size field stays 104 either way, because it covers the
// format without its attributes.
std::vector<std::uint8_t> validRequest(bool withAttributes, std::uint8_t selector) {
    pd::KsDataFormatWaveFormatExtensible f{};
    f.dataFormat = {104,
                    withAttributes ? pd::kKsDataFormatAttributes : 0u,
                    0,
                    0,
                    pd::kKsDataFormatTypeAudio,
                    pd::kKsDataFormatSubtypePcm,
                    pd::kKsDataFormatSpecifierWaveFormatEx};
    // The numbers must agree: two 32-bit channels make 8 bytes a frame, and 48000 frames make
    // 384000 bytes a second.
    f.waveFormatExt.format = {0xFFFE, 2, 48000, 48000 * 8, 8, 32, 22};
    f.waveFormatExt.validBitsPerSample = 32;
    f.waveFormatExt.channelMask = 3;
    f.waveFormatExt.subFormat = pd::kKsDataFormatSubtypePcm;
    std::vector<std::uint8_t> bytes(1 + sizeof f);
    bytes[0] = selector;
    std::memcpy(bytes.data() + 1, &f, sizeof f);
    if (withAttributes) {
        // The list's 48 bytes are this 8-byte header plus one 40-byte attribute, itself a 24-byte
        // header and a 16-byte mode.
        const pd::KsMultipleItem header{48, 1};
        const pd::KsAttribute attribute{40, 0, pd::kKsAttributeIdAudioSignalProcessingMode};
        const pd::Guid mode = pd::kAudioSignalProcessingModeRaw;
        const std::size_t at = bytes.size();
        bytes.resize(at + 48);
        std::memcpy(bytes.data() + at, &header, 8);
        std::memcpy(bytes.data() + at + 8, &attribute, 24);
        std::memcpy(bytes.data() + at + 32, &mode, 16);
    }
    return bytes;
}

TEST(AudioDriverFormatReplay, DamagedRequestsAreRefusedWithoutHarm) {
    // 0x81 is 129, so the target picks pin 0 (129 % 3) with capture set; 0x00 is pin 0 without
    // capture.
    const std::vector<std::vector<std::uint8_t>> seeds = {
        validRequest(false, 0x81), validRequest(true, 0x81), validRequest(true, 0x00)};
    std::mt19937 random(4242);
    for (const auto& seed : seeds) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        for (int round = 0; round < 3000; ++round) {
            std::vector<std::uint8_t> bytes = seed;
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e) {
                // Index 0 can be hit too, which changes the pin or direction.
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
            }
            if (random() % 4 == 0) {
                // The new length runs from 1 to the current size, so the selector byte remains.
                bytes.resize(1 + random() % bytes.size());
            }
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        }
    }
    // Refused streams gave back everything; only the started device's own
    // objects remain.
    const auto before = pd::poolUsageTotal().blocks;
    for (const auto& seed : seeds) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    }
    EXPECT_EQ(pd::poolUsageTotal().blocks, before);
}

}  // namespace
