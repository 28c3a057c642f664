/*
 * Exercises the writing side of a shared audio section through its header words and raw ring
 * bytes. Most tests open the fixture's writer, fill the ring to a chosen level, then provoke one
 * condition: too little room, a held reader lock, a mode change or a statistics update. A second
 * participant, either a SectionReader or a direct store into a header word, plays the consumer,
 * since draining and locking happen on that side. Audio is stereo 16-bit, so one frame is 4 bytes
 * and a 480-frame block is 1920 bytes.
 */
#include <atomic>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "vmic/section/SharedAudioWriter.h"
#include "vmic/tests/support/SectionReader.h"
#include "vmic/tests/support/TestEnv.h"

namespace {

using namespace vmic;

// The header fields are plain integers in shared memory, so an atomic_ref gives an atomic load
// without changing the layout.
std::uint32_t atomicLoad(std::uint32_t& w) {
    return std::atomic_ref<std::uint32_t>(w).load();
}

std::vector<std::int16_t> constantBlock(int frames, std::int16_t left, std::int16_t right) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(2 * frames));
    for (int i = 0; i < frames; ++i) {
        out[static_cast<std::size_t>(2 * i)] = left;
        out[static_cast<std::size_t>(2 * i + 1)] = right;
    }
    return out;
}

class SharedAudioWriterTest : public ::testing::Test {
protected:
    void SetUp() override { test::useUniqueIpcNamespace("writer"); }

    // Fills the ring up to `filledBytes` with frames of value 100.
    void fillTo(std::uint32_t filledBytes) {
        auto block = constantBlock(static_cast<int>(filledBytes / 4), 100, -100);
        ASSERT_EQ(writer.write(block.data(), static_cast<int>(filledBytes / 4)),
                  static_cast<int>(filledBytes / 4));
    }

    // Frames of the ring starting at byte offset `at`.
    std::vector<std::int16_t> ringFrames(std::uint32_t at, int frames) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(2 * frames));
        const auto* ring = reinterpret_cast<const std::uint8_t*>(writer.header()) + kRingOffset;
        for (int i = 0; i < frames; ++i) {
            std::memcpy(&out[static_cast<std::size_t>(2 * i)],
                        ring + (at + 4u * static_cast<std::uint32_t>(i)) % writer.ringSize(), 4);
        }
        return out;
    }

    SharedAudioWriter writer{SharedAudioWriter::Kind::Microphone};
};

TEST_F(SharedAudioWriterTest, OpenInitialisesTheHeaderWithTheSizeRule) {
    ASSERT_TRUE(writer.open(false, 500));
    SharedAudioHeader* h = writer.header();
    EXPECT_EQ(h->magic, kSectionMagic);
    EXPECT_EQ(h->version, 1u);
    EXPECT_EQ(h->headerSize, 256u);
    // 96000 bytes are 24000 frames, or 500 ms at 48 kHz; the total adds the 256-byte header.
    EXPECT_EQ(h->ringSize, 96000u);
    EXPECT_EQ(h->totalSize, 96256u);
    EXPECT_EQ(h->sampleRate, 48000u);
    EXPECT_EQ(h->channels, 2u);
    EXPECT_EQ(h->bitsPerSample, 16u);
    EXPECT_EQ(h->blockAlign, 4u);
    EXPECT_EQ(h->active, 1u);
    EXPECT_EQ(h->resetRequest, 0u);
    EXPECT_EQ(h->directMode, 0u);
    EXPECT_EQ(h->generation, 1u);
    EXPECT_EQ(h->changeCounter, 1u);
    EXPECT_TRUE(writer.open(true, 20));  // already open: nothing changes
    EXPECT_EQ(h->ringSize, 96000u);
    writer.close();
    EXPECT_FALSE(writer.isOpen());

    SharedAudioWriter speaker(SharedAudioWriter::Kind::Speaker);
    ASSERT_TRUE(speaker.open(true, 20));
    // 19200 bytes are 4800 frames, or 100 ms: the ring is larger than the 20 ms asked for.
    EXPECT_EQ(speaker.header()->ringSize, 19200u);
    EXPECT_EQ(speaker.header()->totalSize, 19456u);
    EXPECT_EQ(speaker.header()->directMode, 1u);
}

TEST_F(SharedAudioWriterTest, ReopenKeepsGenerationAndBumpsIt) {
    ASSERT_TRUE(writer.open(false, 500));
    // A reader keeps the section alive across the writer's close.
    test::SectionReader reader;
    ASSERT_TRUE(reader.open());
    // No reader lock is held, so the reset takes effect inside the call and moves the generation
    // from 1 to 2; reopening the surviving section then makes it 3.
    writer.requestReset();
    EXPECT_EQ(reader.header()->generation, 2u);
    writer.close();
    EXPECT_EQ(reader.header()->active, 0u);
    ASSERT_TRUE(writer.open(false, 500));
    EXPECT_EQ(reader.header()->generation, 3u);
    EXPECT_EQ(reader.header()->active, 1u);
}

TEST_F(SharedAudioWriterTest, WriteIntoThousandFreeBytesTruncatesAndRampsNext) {
    ASSERT_TRUE(writer.open(false, 500));
    fillTo(96000 - 1000);
    auto block = constantBlock(480, 2000, -2000);
    // The 1000 free bytes hold 250 of the 480 frames; the other 230 frames are the 920 dropped
    // bytes. The cut leaves 2000 as the last value written, from which the next block must ramp.
    EXPECT_EQ(writer.write(block.data(), 480), 250);
    EXPECT_EQ(writer.header()->droppedBytes, 920u);
    EXPECT_EQ(writer.header()->filledBytes, 96000u);
    EXPECT_EQ(writer.header()->writeOffset, 0u);  // wrapped exactly

    test::SectionReader reader;
    ASSERT_TRUE(reader.open());
    std::vector<std::uint8_t> taken;
    EXPECT_EQ(reader.take(taken), 96000);
    // 8400 - 2000 is 6400, exactly 100 per step over 64 frames, so integer division loses nothing:
    // frame 0 is 2000, frame 32 is 5200 and frame 64 is the first unaltered one.
    auto next = constantBlock(480, 8400, -8400);
    ASSERT_EQ(writer.write(next.data(), 480), 480);
    const auto frames = ringFrames(0, 480);
    for (int j = 0; j < 64; ++j) {
        EXPECT_EQ(frames[static_cast<std::size_t>(2 * j)], (2000 * (64 - j) + 8400 * j) / 64) << j;
        EXPECT_EQ(frames[static_cast<std::size_t>(2 * j + 1)], (-2000 * (64 - j) - 8400 * j) / 64)
            << j;
    }
    EXPECT_EQ(frames[2 * 64], 8400);
}

TEST_F(SharedAudioWriterTest, FullRingWritesNothingAndCountsTheBlock) {
    ASSERT_TRUE(writer.open(false, 500));
    fillTo(96000);
    const std::uint32_t changes = writer.header()->changeCounter;
    auto block = constantBlock(480, 5000, 5000);
    EXPECT_EQ(writer.write(block.data(), 480), 0);
    EXPECT_EQ(writer.header()->droppedBytes, 1920u);
    // A refused block must not look like new data, so the change counter stays put while
    // droppedBytes grows by the whole 1920.
    EXPECT_EQ(writer.header()->changeCounter, changes);
    test::SectionReader reader;
    ASSERT_TRUE(reader.open());
    std::vector<std::uint8_t> taken;
    reader.take(taken);
    ASSERT_EQ(writer.write(block.data(), 480), 480);
    // Steps back one block to where the write began. Adding the ring size first keeps the unsigned
    // subtraction from going below zero: 1920 + 96000 - 1920 wraps to offset 0.
    const auto frames = ringFrames(writer.header()->writeOffset + 96000 - 1920, 2);
    EXPECT_EQ(frames[0], 100);  // ramps in from the last frame written before the cut
}

TEST_F(SharedAudioWriterTest, ResetWaitsForTheReaderLock) {
    ASSERT_TRUE(writer.open(false, 500));
    fillTo(1920);
    SharedAudioHeader* h = writer.header();
    // Stands in for a reader inside its critical section. While the word is 1 the reset can only
    // be left pending, and the generation must not move.
    std::atomic_ref<std::uint32_t>(h->readerLock).store(1);
    writer.requestReset();
    EXPECT_EQ(h->resetRequest, 1u);
    EXPECT_EQ(h->generation, 1u);
    EXPECT_FALSE(writer.resetIfRequested());
    auto block = constantBlock(480, 7, 7);
    EXPECT_EQ(writer.write(block.data(), 480), 0);  // refused while the reader is inside
    EXPECT_EQ(h->filledBytes, 1920u);

    std::atomic_ref<std::uint32_t>(h->readerLock).store(0);
    // This write first carries out the pending reset, which discards the 1920 old bytes by moving
    // the read offset up to the write offset, and then appends its own 1920 bytes.
    EXPECT_EQ(writer.write(block.data(), 480), 480);
    EXPECT_EQ(h->resetRequest, 0u);
    EXPECT_EQ(h->generation, 2u);
    EXPECT_EQ(h->readOffset, 1920u);  // the old write offset
    EXPECT_EQ(h->filledBytes, 1920u);
    EXPECT_EQ(h->writeOffset, 3840u);
}

TEST_F(SharedAudioWriterTest, SetDirectBumpsChangesAndKeepsRampUnlessTheModeChanges) {
    ASSERT_TRUE(writer.open(false, 500));
    fillTo(96000);
    auto block = constantBlock(480, 9000, 9000);
    EXPECT_EQ(writer.write(block.data(), 480), 0);  // cut pending now
    const std::uint32_t changes = writer.header()->changeCounter;
    writer.setDirect(false);
    EXPECT_EQ(writer.header()->changeCounter, changes + 1);
    EXPECT_EQ(writer.header()->directMode, 0u);
    test::SectionReader reader;
    ASSERT_TRUE(reader.open());
    std::vector<std::uint8_t> taken;
    reader.take(taken);
    ASSERT_EQ(writer.write(block.data(), 480), 480);
    EXPECT_EQ(ringFrames(0, 1)[0], 100);  // ramp kept

    // The ring already holds the 1920 bytes just written, so adding 94080 makes it exactly full.
    fillTo(96000 - 1920);
    EXPECT_EQ(writer.write(block.data(), 480), 0);  // full again: cut pending
    writer.setDirect(true);
    EXPECT_EQ(writer.header()->directMode, 1u);
    reader.take(taken);
    // Taken after the mode change and the drain, so it marks where the next block starts. A ramp
    // still pending would put 100 there instead of 9000.
    const std::uint32_t at = writer.header()->writeOffset;
    ASSERT_EQ(writer.write(block.data(), 480), 480);
    EXPECT_EQ(ringFrames(at, 1)[0], 9000);  // a mode change reset the ramp state
}

TEST_F(SharedAudioWriterTest, StatisticsFollowTheRequestAndSequenceLock) {
    ASSERT_TRUE(writer.open(false, 500));
    fillTo(4800);
    SharedAudioHeader* h = writer.header();

    MicPcmQueueState state{};
    // The first read leaves a request for the reader to publish. Until it does, only the fill from
    // the header is valid: 4800 bytes are 1200 frames.
    SharedAudioWriter::readStatistics(h, writer.ringSize(), state, sectionPerformanceCounter());
    EXPECT_EQ(h->statsRequest, kStatsRequestMagic);
    EXPECT_EQ(state.flags, MicPcmQueueFlagSectionFillValid);
    EXPECT_EQ(state.sectionFrames, 1200u);
    EXPECT_EQ(state.sectionGeneration, 1u);

    test::SectionReader reader;
    ASSERT_TRUE(reader.open());
    const std::uint64_t lastFill = sectionPerformanceCounter();
    ASSERT_TRUE(reader.publishStatistics(3, true, 960, 17, lastFill));
    // The ages count from the update's own stamp, which the reader takes
    // when it publishes (a loaded machine may put milliseconds in between).
    const std::uint64_t now =
        (std::uint64_t{std::atomic_ref<std::uint32_t>(h->statsUpdateQpcHigh).load()} << 32) |
        std::atomic_ref<std::uint32_t>(h->statsUpdateQpcLow).load();
    // Counter values are in nanoseconds, so 10'000'000 is 10 ms. Reading at chosen times instead
    // of sleeping keeps the age checks exact.
    struct Case {
        std::uint64_t readAt;
        std::uint32_t flags;
    } cases[] = {
        {now + 10'000'000, 0x7},  // 10 ms old: fresh, filled recently
        {now + 80'000'000, 0x1},  // 80 ms old: stale
        {now - 1, 0x1},           // from the future: unknown age
    };
    for (const auto& c : cases) {
        MicPcmQueueState fresh{};
        fresh.statsAgeMs = fresh.lastFillAgeMs = MicPcmQueueAgeUnknown;
        SharedAudioWriter::readStatistics(h, writer.ringSize(), fresh, c.readAt);
        EXPECT_EQ(fresh.flags, c.flags) << c.readAt - now;
        if (c.flags == 0x7) {
            EXPECT_EQ(fresh.driverCaptureStarts, 3u);
            EXPECT_EQ(fresh.driverStagingFrames, 960u);
            EXPECT_EQ(fresh.driverUnderrunFrames, 17u);
            EXPECT_GE(fresh.statsAgeMs, 9u);
            EXPECT_LE(fresh.statsAgeMs, 10u);
        }
    }

    // A writer caught mid-update (odd sequence) is never read half-done.
    std::atomic_ref<std::uint32_t>(h->statsSequence).fetch_add(1);
    MicPcmQueueState torn{};
    SharedAudioWriter::readStatistics(h, writer.ringSize(), torn, now + 1'000'000);
    EXPECT_EQ(torn.flags, MicPcmQueueFlagSectionFillValid);
    EXPECT_EQ(torn.driverCaptureStarts, 0u);
}

TEST_F(SharedAudioWriterTest, OpenGivesUpWhenTheReaderHoldsItsLock) {
    // Creates the section before the writer does, so that the lock word can be set in advance;
    // `other` keeps it alive during the attempt. A failed open must leave no reset request behind.
    auto other = platform::SharedSection::createOrOpen(kMicSectionName, kDefaultSectionSize);
    ASSERT_NE(other.section, nullptr);
    auto* h = static_cast<SharedAudioHeader*>(other.section->data());
    std::atomic_ref<std::uint32_t>(h->readerLock).store(1);
    EXPECT_FALSE(writer.open(false, 500));
    EXPECT_EQ(writer.lastResult(), kTimeout);
    EXPECT_EQ(atomicLoad(h->resetRequest), 0u);
    EXPECT_FALSE(writer.isOpen());
}

TEST_F(SharedAudioWriterTest, CreationFailureReportsTheSystemError) {
    platform::SharedSection::injectOpenFailures(5, 2);
    EXPECT_FALSE(writer.open(false, 500));
    // System error 5 comes back as an HRESULT, with the code in the low 16 bits of 0x80070005.
    EXPECT_EQ(writer.lastResult(), static_cast<HResult>(0x80070005u));
}

}  // namespace
