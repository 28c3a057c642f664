#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/shm/SharedSection.h"
#include "vmic/AudioSectionFormat.h"

// A reader of the microphone section that follows the driver's side of the
// header protocol: it takes audio only under readerLock and while no reset
// is pending, advances readOffset, subtracts from filledBytes, and publishes
// statistics inside the statsSequence lock once asked to. Used by the tests
// in-process and by the reader program in a separate process.
namespace vmic::test {

class SectionReader {
public:
    // Maps an existing section (the microphone section by default); false
    // when it does not exist.
    bool open(std::string_view name = kMicSectionName);
    bool isOpen() const { return section_ != nullptr; }
    SharedAudioHeader* header() const { return header_; }

    // Appends every byte available now to `out`; returns the bytes taken
    // (0 when inactive, a reset is pending or the ring is empty).
    std::int64_t take(std::vector<std::uint8_t>& out);
    // Publishes statistics when statsRequest asks for them; true when written.
    bool publishStatistics(std::uint32_t captureStarts, bool captureActive,
                           std::uint32_t stagingFrames, std::uint32_t underrunFrames,
                           std::uint64_t lastFillCounter);
    // Distinct generation values seen by take().
    std::uint32_t generationsSeen() const { return generationsSeen_; }

private:
    std::unique_ptr<platform::SharedSection> section_;
    SharedAudioHeader* header_ = nullptr;
    std::uint32_t lastGeneration_ = 0;
    std::uint32_t generationsSeen_ = 0;
};

}  // namespace vmic::test
