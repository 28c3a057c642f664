// The section bridge against a section written in this process by the
// contract header: validity checks, resynchronisation, drift control, the
// direct-mode cap, idle and inactive sections, statistics.
#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "audiodriver/SectionBridge.h"
#include "platform/portdriver/Irql.h"
#include "platform/portdriver/PerformanceCounter.h"
#include "platform/portdriver/PoolAllocator.h"
#include "platform/shm/SharedSection.h"

namespace {

using namespace audiodriver;
namespace pd = platform::portdriver;
using vmic::SharedAudioHeader;

// The header words are plain integers in memory shared with the bridge, so the tests reach them
// through an atomic view.
std::atomic_ref<std::uint32_t> word(std::uint32_t& w) {
    return std::atomic_ref<std::uint32_t>(w);
}

// One second in ticks of the test clock: kSecond / 200 is 5 ms.
constexpr std::int64_t kSecond = 1000000000;

// Plays the writer's side of the section while the bridge reads it. A test opens a section, writes
// a pattern, moves the virtual clock and pumps the bridge by hand, then looks at the snapshot and
// the header words.
class AudioDriverBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process id and a counter keep the name unique, so no test meets a section of another
        // test or of a parallel run.
        name_ = "bridgetest_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
        // The first name is never created, so every mapping in these tests has to get past a
        // missing section to the second name.
        bridge_ = std::make_unique<SectionBridge>(std::vector<std::string>{
            "\\BaseNamedObjects\\missing_" + name_, "\\BaseNamedObjects\\" + name_});
        // Without the bridge's own thread, sound moves only when a test calls for it, which makes
        // the expected byte counts exact.
        bridge_->setThreadEnabled(false);
    }
    void TearDown() override {
        bridge_->shutdownBridge();
        bridge_.reset();
        section_.reset();
        // Checked after the bridge is gone, so any pool block it failed to free shows up here.
        EXPECT_EQ(pd::poolUsageTotal().blocks, 0u);
    }

    // Creates the section as the writer's open does.
    SharedAudioHeader* openSection(bool direct, std::uint32_t ringSize = 96000) {
        // The 256 extra bytes hold the header; the ring starts right behind it.
        auto opened = platform::SharedSection::createOrOpen("Global\\" + name_, ringSize + 256);
        EXPECT_NE(opened.section, nullptr);
        section_ = std::move(opened.section);
        h_ = static_cast<SharedAudioHeader*>(section_->data());
        h_->magic = vmic::kSectionMagic;
        h_->version = 1;
        h_->headerSize = 256;
        h_->totalSize = ringSize + 256;
        h_->ringSize = ringSize;
        h_->sampleRate = 48000;
        h_->channels = 2;
        h_->bitsPerSample = 16;
        h_->blockAlign = 4;
        h_->directMode = direct ? 1 : 0;
        // Asks for statistics by default; the statistics test clears this to see the bridge
        // without a request.
        h_->statsRequest = vmic::kStatsRequestMagic;
        word(h_->generation).fetch_add(1);
        word(h_->changeCounter).fetch_add(1);
        // Set last, after the format and the counters, so a reader that finds the section active
        // also finds a complete header.
        word(h_->active).store(1);
        ring_ = reinterpret_cast<std::uint8_t*>(h_) + 256;
        return h_;
    }
    // Writes `bytes` of a counting pattern (frame n = (n, -n)).
    void write(std::uint32_t bytes) {
        std::uint32_t pos = word(h_->writeOffset).load();
        for (std::uint32_t i = 0; i < bytes; i += 4) {
            // Masked to 0..32767, so that the negated right sample always fits 16 bits.
            const auto left = static_cast<std::int16_t>(written_ & 0x7FFF);
            const auto right = static_cast<std::int16_t>(-left);
            std::memcpy(ring_ + pos, &left, 2);
            std::memcpy(ring_ + pos + 2, &right, 2);
            pos = (pos + 4) % h_->ringSize;
            ++written_;
        }
        // The samples are in the ring before the offset and the fill level announce them. Free
        // space is not checked: the caller must not write more than fits, and only multiples of 4.
        word(h_->writeOffset).store(pos);
        word(h_->filledBytes).fetch_add(bytes);
        word(h_->changeCounter).fetch_add(1);
    }
    StagingFrame take() {
        // Frames are taken at DISPATCH level, so these tests also cover what the bridge does at
        // that level.
        pd::ScopedDispatchLevel dpc;
        return bridge_->takeStagingFrame();
    }

    pd::VirtualPerformanceCounter clock_{kSecond, kSecond};
    std::string name_;
    std::unique_ptr<SectionBridge> bridge_;
    std::unique_ptr<platform::SharedSection> section_;
    SharedAudioHeader* h_ = nullptr;
    std::uint8_t* ring_ = nullptr;
    // Not reset by SetUp(), so the pattern runs on through the cases of a test that calls SetUp()
    // in a loop.
    std::uint32_t written_ = 0;
};

// Each case sets a drift state and runs one decision. The level is the staging fill plus the bytes
// available in the section, for example 1920 + 6080 = 8000. The result is how much to skip in the
// section; what is dropped from staging shows in the fill afterwards.
TEST_F(AudioDriverBridgeTest, DriftControlTable) {
    ASSERT_EQ(bridge_->initStagingRing(), pd::kStatusSuccess);
    const std::int64_t now = 50 * kSecond;
    struct Case {
        const char* what;
        SectionBridge::DriftState before;
        std::int32_t available;
        std::int32_t expectedSectionSkip;
        std::int32_t expectedFillAfter;
    } const cases[] = {
        {"level below the floor: nothing trimmed",
         {2000, 1500, now - kSecond / 2, 0, now, false, true},
         1000,
         0,
         2000},
        {"level 8000 for 200 ms: trimmed to the reserve",
         {1920, 8000, now - kSecond / 5, 0, now, false, true},
         6080,
         4160,
         0},
        {"window still open before 200 ms",
         {1920, 8000, now - kSecond / 10, 0, now, false, true},
         6080,
         0,
         1920},
        {"level 30000: cut to 7680 at once, staging first",
         {1920, -1, 0, 0, now, false, true},
         28080,
         20400,
         0},
        {"level 30000, last fill 100 ms ago: cut limited by consumption",
         {1920, -1, 0, 0, now - kSecond / 10, false, true},
         28080,
         6956,
         0},
        {"last fill 1.5 s ago: expected consumption exceeds the level",
         {1920, -1, 0, 0, now - kSecond * 3 / 2, false, true},
         28080,
         0,
         1920},
        {"last fill 2 s ago: the consumer is stalled",
         {1920, 9000, now - kSecond, 0, now - 2 * kSecond, false, true},
         28080,
         0,
         1920},
    };
    for (const Case& c : cases) {
        bridge_->setDriftStateForTest(c.before);
        const std::int32_t skip = bridge_->computeDriftDrop(c.available, now, kSecond);
        const SectionBridge::DriftState after = bridge_->driftStateForTest();
        EXPECT_EQ(skip, c.expectedSectionSkip) << c.what;
        EXPECT_EQ(after.fill, c.expectedFillAfter) << c.what;
        // Any cut, in the section or in staging, has to mark a discontinuity; a pass without a cut
        // must not.
        EXPECT_EQ(after.discontinuity, skip > 0 || after.fill < c.before.fill) << c.what;
    }
    // A stalled consumer leaves the window untouched.
    bridge_->setDriftStateForTest({1920, 9000, now - kSecond, 0, now - 2 * kSecond, false, true});
    bridge_->computeDriftDrop(28080, now, kSecond);
    EXPECT_EQ(bridge_->driftStateForTest().windowMin, 9000);
}

// Starting a capture on a section that already holds sound must drop the old part. Normal mode
// keeps 1920 bytes of 60000 and counts 58080 as dropped; direct mode keeps none. A completely full
// ring is dropped whole in both modes.
TEST_F(AudioDriverBridgeTest, CaptureStartResynchronisesToTheNewestAudio) {
    struct Case {
        bool direct;
        std::uint32_t inSection;
        std::int32_t stagedAfter;
        std::uint32_t droppedAfter;
    } const cases[] = {
        {false, 60000, 1920, 58080},
        {true, 60000, 0, 60000},
        {false, 96000, 0, 96000},
        {true, 96000, 0, 96000},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh bridge and section, so the loop runs the fixture's own setup and
        // teardown.
        SetUp();
        openSection(c.direct);
        write(c.inSection);
        bridge_->startCaptureSession();
        EXPECT_EQ(bridge_->snapshot().stagingFill, c.stagedAfter) << c.direct << c.inSection;
        EXPECT_EQ(word(h_->droppedBytes).load(), c.droppedAfter) << c.direct << c.inSection;
        EXPECT_EQ(word(h_->filledBytes).load(), 0u);
        // The lock word in the header must be free again, whichever path the resynchronisation
        // took.
        EXPECT_EQ(word(h_->readerLock).load(), 0u);
        bridge_->stopCaptureSession();
        TearDown();
    }
    // The last TearDown() left bridge_ null, and the framework calls TearDown() once more, so it
    // needs a bridge to shut down.
    SetUp();
}

TEST_F(AudioDriverBridgeTest, TakesFramesInOrderAndFadesAtAGenerationChange) {
    openSection(false);
    bridge_->startCaptureSession();
    // 19200 bytes are 4800 frames, enough for the 4002 taken below.
    write(1920 * 10);
    clock_.advance(kSecond / 200);
    EXPECT_GT(bridge_->pumpSection(0), 0);
    EXPECT_TRUE(bridge_->snapshot().synchronised);
    const StagingFrame first = take();
    ASSERT_TRUE(first.taken);
    EXPECT_TRUE(first.discontinuity);
    const StagingFrame second = take();
    // Neighbouring pattern values prove that no frame was lost or repeated between the two calls.
    EXPECT_EQ(second.left, first.left + 1);
    EXPECT_EQ(second.right, -second.left);
    EXPECT_FALSE(second.discontinuity);
    // Top-ups at DISPATCH level keep the frames coming from the section.
    for (int i = 0; i < 4000; ++i) {
        ASSERT_TRUE(take().taken) << i;
    }
    // Sound is still left here, so the refusal below comes from the new generation and not from an
    // empty ring.
    word(h_->generation).fetch_add(1);
    EXPECT_FALSE(take().taken);  // staging discarded, not synchronised
    write(1920);
    bridge_->pumpSection(0);
    const StagingFrame after = take();
    EXPECT_TRUE(after.taken);
    EXPECT_TRUE(after.discontinuity);
    bridge_->stopCaptureSession();
}

TEST_F(AudioDriverBridgeTest, ALateStreamDiscardsTheAudioItCanNoLongerUse) {
    openSection(false);
    bridge_->startCaptureSession();
    // 5500 frames, of which one is taken: 21996 bytes remain before the drop.
    write(22000);  // below the overflow limit, so drift control leaves it
    bridge_->pumpSection(0);
    ASSERT_TRUE(bridge_->snapshot().synchronised);
    ASSERT_TRUE(take().taken);
    // The stream was not read for 2 s and writes only its last 100 ms
    // (4800 frames at 48 kHz): what those need plus 480 frames is kept.
    {
        pd::ScopedDispatchLevel dpc;
        // The first argument is the 91200 frames the stream skips, the second the 4800 it still
        // writes.
        bridge_->dropStaleCapture(96000 - 4800, 4800, 48000);
    }
    const std::int32_t level =
        bridge_->snapshot().stagingFill + static_cast<std::int32_t>(word(h_->filledBytes).load());
    // (4800 + 480) * 4 = 21120, so 876 bytes go. Staging and section are added up because the
    // sound is spread over both.
    EXPECT_EQ(level, (4800 + 480) * 4);
    EXPECT_EQ(word(h_->readerLock).load(), 0u);
    const StagingFrame next = take();
    EXPECT_TRUE(next.taken);
    EXPECT_TRUE(next.discontinuity);
    bridge_->stopCaptureSession();
}

// Does without the fixture because it needs the bridge's default names and not a private list.
TEST(AudioDriverBridgeNames, ASectionOfSessionThreeIsFoundUnderItsSessionName) {
    setenv("OZRA_IPC_NAMESPACE", ("bridgenames" + std::to_string(getpid())).c_str(), 1);
    // The bridge's side runs as session 1 while the section lies in session 3, so its own
    // session's name alone would not find it.
    pd::KernelSection::setKernelSessionId(1);
    // The header is filled in by the callback at creation; 96256 is the 96000-byte ring plus the
    // 256-byte header.
    auto section = platform::SharedSection::createOrOpen(
        "Session3\\TeskarVirtualAudioSharedMemory", 96256, [](void* data, std::size_t) {
            auto* h = static_cast<SharedAudioHeader*>(data);
            h->magic = vmic::kSectionMagic;
            h->version = 1;
            h->headerSize = 256;
            h->totalSize = 96256;
            h->ringSize = 96000;
            h->sampleRate = 48000;
            h->channels = 2;
            h->bitsPerSample = 16;
            h->blockAlign = 4;
            h->generation = 1;
            h->active = 1;
        });
    ASSERT_NE(section.section, nullptr);
    {
        // The inner scope destroys the bridge before the pool is counted at the end.
        SectionBridge bridge;  // the 19 default names
        bridge.setThreadEnabled(false);
        EXPECT_EQ(bridge.mapSharedSection(), pd::kStatusSuccess);
        EXPECT_TRUE(bridge.snapshot().mapped);
        bridge.shutdownBridge();
    }
    unsetenv("OZRA_IPC_NAMESPACE");
    EXPECT_EQ(pd::poolUsageTotal().blocks, 0u);
}

TEST_F(AudioDriverBridgeTest, EmptyRingHandsOutSilenceAndCountsDebt) {
    openSection(false);
    bridge_->startCaptureSession();
    const StagingFrame frame = take();
    EXPECT_FALSE(frame.taken);
    EXPECT_EQ(frame.left, 0);
    // One missing frame is 4 bytes, in the total as well as in the debt.
    EXPECT_EQ(bridge_->snapshot().underrunBytes, 4u);
    EXPECT_EQ(bridge_->snapshot().underrunDebt, 4);
    bridge_->stopCaptureSession();
}

// 19200 bytes waiting are over the cap and are all dropped, so the pump returns 0 and nothing
// stays in section or staging. The 1920 bytes (10 ms) written next are under it and pass whole.
TEST_F(AudioDriverBridgeTest, DirectModeDropsAudioBeyondTheCap) {
    openSection(true);
    bridge_->startCaptureSession();  // resync leaves nothing
    write(19200);                    // the writer is 100 ms ahead
    clock_.advance(kSecond / 200);
    EXPECT_EQ(bridge_->pumpSection(0), 0);
    EXPECT_EQ(word(h_->filledBytes).load(), 0u);
    EXPECT_EQ(bridge_->snapshot().stagingFill, 0);
    write(1920);
    EXPECT_EQ(bridge_->pumpSection(0), 1920);
    bridge_->stopCaptureSession();
}

TEST_F(AudioDriverBridgeTest, IdleOrInactiveSectionIsUnmappedAndMappedAgainLater) {
    // A capture start before the section exists maps it later, at most
    // every half second.
    bridge_->startCaptureSession();
    EXPECT_FALSE(bridge_->snapshot().mapped);
    openSection(false);
    write(1920);
    // 100 ms after the failed attempt no new one is due, so the pump returns 0 although sound is
    // waiting. The next advance brings it to 600 ms, past the half second.
    clock_.advance(kSecond / 10);
    EXPECT_EQ(bridge_->pumpSection(0), 0);
    clock_.advance(kSecond / 2);
    EXPECT_EQ(bridge_->pumpSection(0), 1920);
    EXPECT_TRUE(bridge_->snapshot().mapped);
    clock_.advance(kSecond + kSecond / 10);  // one second without data or change
    bridge_->pumpSection(0);
    EXPECT_FALSE(bridge_->snapshot().mapped);
    // The clock stands still from here on: the next pump alone must pick the writer up again.
    write(1920);  // the writer resumes
    EXPECT_GT(bridge_->pumpSection(0), 0);
    EXPECT_TRUE(bridge_->snapshot().mapped);
    // Unlike the idle case, this unmaps at the next pump without any time passing.
    word(h_->active).store(0);  // the writer closes
    EXPECT_EQ(bridge_->pumpSection(0), 0);
    EXPECT_FALSE(bridge_->snapshot().mapped);
    bridge_->stopCaptureSession();
}

// Spoils one header word after the capture has started and sound has been written, so checking the
// header only when mapping would not be enough. Each value must stop the pump in both modes and
// leave the reader lock free.
TEST_F(AudioDriverBridgeTest, CorruptHeaderValuesAreRefusedOnEveryUse) {
    struct Case {
        const char* what;
        // A pointer to member lets one loop spoil any of the header words.
        std::uint32_t SharedAudioHeader::*field;
        std::uint32_t value;
    } const cases[] = {
        {"magic", &SharedAudioHeader::magic, 0x12345678},
        {"version", &SharedAudioHeader::version, 2},
        {"header size", &SharedAudioHeader::headerSize, 100},
        {"ring size zero", &SharedAudioHeader::ringSize, 0},
        {"ring size odd", &SharedAudioHeader::ringSize, 95998},
        {"ring larger than the section", &SharedAudioHeader::ringSize, 960000},
        {"header pushes the ring past the end", &SharedAudioHeader::headerSize, 4096},
        {"sample rate", &SharedAudioHeader::sampleRate, 44100},
        {"channels", &SharedAudioHeader::channels, 1},
        {"block align", &SharedAudioHeader::blockAlign, 2},
        {"read offset out of the ring", &SharedAudioHeader::readOffset, 96000},
        {"read offset unaligned", &SharedAudioHeader::readOffset, 2},
        {"filled beyond the ring", &SharedAudioHeader::filledBytes, 96004},
        {"filled negative", &SharedAudioHeader::filledBytes, 0xFFFFFF00u},
    };
    for (bool direct : {false, true}) {
        for (const Case& c : cases) {
            SetUp();
            openSection(direct);
            bridge_->startCaptureSession();
            write(1920);
            // Well past the half-second retry limit, so a result of 0 comes from the bad value and
            // not from waiting.
            clock_.advance(kSecond);
            word(h_->*c.field).store(c.value);
            EXPECT_EQ(bridge_->pumpSection(0), 0) << c.what << (direct ? " direct" : "");
            // Taking frames tops up from the section by a second path, which has to cope with the
            // bad header too. Only the lock is checked, since silence and leftover frames are both
            // acceptable here.
            for (int i = 0; i < 2000; ++i) {
                take();
            }
            EXPECT_EQ(word(h_->readerLock).load(), 0u) << c.what;
            bridge_->stopCaptureSession();
            TearDown();
        }
    }
    SetUp();
}

TEST_F(AudioDriverBridgeTest, StatisticsOnlyWhenAskedAndInsideTheSequenceLock) {
    openSection(false);
    // Cleared before the capture starts, so no statistics may appear until the request is made
    // below.
    h_->statsRequest = 0;
    bridge_->startCaptureSession();
    write(1920);
    bridge_->pumpSection(0);
    EXPECT_EQ(word(h_->statsSequence).load(), 0u);
    EXPECT_EQ(word(h_->captureActive).load(), 0u);
    word(h_->statsRequest).store(vmic::kStatsRequestMagic);
    write(1920);
    bridge_->pumpSection(0);
    const std::uint32_t sequence = word(h_->statsSequence).load();
    // An odd sequence would mean an update in progress; an even one above zero means at least one
    // was completed.
    EXPECT_EQ(sequence % 2, 0u);
    EXPECT_GT(sequence, 0u);
    EXPECT_EQ(word(h_->captureActive).load(), 1u);
    // The start happened before statistics were asked for, yet it is counted.
    EXPECT_EQ(word(h_->captureStartCount).load(), 1u);
    EXPECT_EQ(word(h_->statsGeneration).load(), word(h_->generation).load());
    // The time is stored as two 32-bit halves. The virtual clock has not moved since the pump, so
    // the match is exact.
    EXPECT_EQ(vmic::joinCounter(h_->statsUpdateQpcLow, h_->statsUpdateQpcHigh),
              static_cast<std::uint64_t>(pd::performanceCounterNow()));
    bridge_->stopCaptureSession();
    EXPECT_EQ(word(h_->captureActive).load(), 0u);
}

TEST_F(AudioDriverBridgeTest, UnloadWhileASessionRunsEndsTheThread) {
    // The one fixture test with the real thread, since ending that thread is what it checks.
    bridge_->setThreadEnabled(true);
    openSection(false);
    bridge_->startCaptureSession();
    bridge_->startCaptureSession();  // a second stream only counts
    EXPECT_EQ(bridge_->snapshot().captureRefCount, 2);
    EXPECT_EQ(bridge_->snapshot().captureStartCount, 1u);
    EXPECT_TRUE(bridge_->snapshot().threadRunning);
    // Called with two streams still counted and no stop before it. TearDown() calls it again, so a
    // second shutdown has to do no harm.
    bridge_->shutdownBridge();
    EXPECT_FALSE(bridge_->snapshot().threadRunning);
    EXPECT_FALSE(bridge_->snapshot().mapped);
    EXPECT_EQ(pd::poolUsageTotal().blocks, 0u);
}

}  // namespace
