/*
 * Drains a ring buffer held in shared memory and writes counters back into the same header. A
 * successful open has to come first, because take and publishStatistics give up while header_ is
 * null. Both then work in place on the mapped header, so every store is visible to other processes
 * mapping the section.
 */
#include "vmic/tests/support/SectionReader.h"

#include <atomic>
#include <cstring>

namespace vmic::test {

namespace {
// Header fields are plain integers, so this wrapper makes each access atomic, with sequentially
// consistent order by default.
std::atomic_ref<std::uint32_t> word(std::uint32_t& value) {
    return std::atomic_ref<std::uint32_t>(value);
}
}  // namespace

bool SectionReader::open(std::string_view name) {
    // The full size is known only from totalSize, so the header is mapped alone first.
    auto probe = platform::SharedSection::openExisting(name, kHeaderSize);
    if (!probe.section) {
        return false;
    }
    const auto* header = static_cast<const SharedAudioHeader*>(probe.section->data());
    const std::uint32_t total = header->totalSize;
    if (header->magic != kSectionMagic || total <= kHeaderSize) {
        return false;
    }
    auto full = platform::SharedSection::openExisting(name, total);
    if (!full.section) {
        return false;
    }
    // Members change only after both mappings succeed, so a failed open keeps any earlier mapping.
    // header_ points into section_ and must not outlive it.
    section_ = std::move(full.section);
    header_ = static_cast<SharedAudioHeader*>(section_->data());
    return true;
}

std::int64_t SectionReader::take(std::vector<std::uint8_t>& out) {
    if (header_ == nullptr || word(header_->active).load() == 0) {
        return 0;
    }
    std::uint32_t expected = 0;
    // Tries once without waiting; a held lock yields 0, and the caller can poll again.
    if (!word(header_->readerLock).compare_exchange_strong(expected, 1)) {
        return 0;
    }
    std::int64_t taken = 0;
    if (word(header_->resetRequest).load() == 0) {
        const std::uint32_t generation = word(header_->generation).load();
        // The zero test counts the first generation even when it equals the initial
        // lastGeneration_.
        if (generationsSeen_ == 0 || generation != lastGeneration_) {
            lastGeneration_ = generation;
            ++generationsSeen_;
        }
        const std::uint32_t ringSize = header_->ringSize;
        const std::uint32_t filled = word(header_->filledBytes).load();
        std::uint32_t readOffset = word(header_->readOffset).load();
        // These bounds limit the copy to one wrap and reject a zero ringSize before the modulo.
        if (filled <= ringSize && filled % 4 == 0 && readOffset < ringSize) {
            const auto* ring = reinterpret_cast<const std::uint8_t*>(header_) + kRingOffset;
            const std::size_t start = out.size();
            out.resize(start + filled);
            // With ringSize 16, readOffset 12 and filled 8, 4 bytes come from the end, 4 from the
            // start, and readOffset becomes 4.
            const std::uint32_t first = std::min(filled, ringSize - readOffset);
            std::memcpy(out.data() + start, ring + readOffset, first);
            std::memcpy(out.data() + start + first, ring, filled - first);
            word(header_->readOffset).store((readOffset + filled) % ringSize);
            // Subtracting, not storing zero, keeps bytes added during the copy counted.
            word(header_->filledBytes).fetch_sub(filled);
            taken = filled;
        }
    }
    word(header_->readerLock).store(0);
    return taken;
}

bool SectionReader::publishStatistics(std::uint32_t captureStarts, bool captureActive,
                                      std::uint32_t stagingFrames, std::uint32_t underrunFrames,
                                      std::uint64_t lastFillCounter) {
    if (header_ == nullptr || word(header_->statsRequest).load() != kStatsRequestMagic ||
        word(header_->active).load() == 0 || word(header_->resetRequest).load() != 0) {
        return false;
    }
    const std::uint64_t now = sectionPerformanceCounter();
    const std::uint32_t s = word(header_->statsSequence).load();
    // Odd marks an update in progress: 4 gives 5, then 6 at the end; a leftover 5 gives 7, then 8.
    const std::uint32_t odd = (s + 1) | 1;
    word(header_->statsSequence).exchange(odd);
    word(header_->statsGeneration).store(word(header_->generation).load());
    word(header_->captureStartCount).store(captureStarts);
    word(header_->captureActive).store(captureActive ? 1 : 0);
    word(header_->sectionFillFrames).store(word(header_->filledBytes).load() / 4);
    word(header_->stagingFrames).store(stagingFrames);
    word(header_->underrunFrames).store(underrunFrames);
    word(header_->statsUpdateQpcLow).store(static_cast<std::uint32_t>(now));
    word(header_->statsUpdateQpcHigh).store(static_cast<std::uint32_t>(now >> 32));
    word(header_->lastCaptureFillQpcLow).store(static_cast<std::uint32_t>(lastFillCounter));
    word(header_->lastCaptureFillQpcHigh).store(static_cast<std::uint32_t>(lastFillCounter >> 32));
    word(header_->statsSequence).exchange(odd + 1);
    return true;
}

}  // namespace vmic::test
