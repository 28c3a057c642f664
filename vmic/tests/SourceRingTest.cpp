#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "vmic/mix/SourceRing.h"

namespace {

using namespace vmic;

constexpr std::int64_t kBlock = 1920;

// Frames whose left sample counts up from `start` (never 0) and right = -left.
std::vector<std::int16_t> countingFrames(int frames, int start = 1) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(2 * frames));
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>((start + i) % 30000 + 1);
        out[static_cast<std::size_t>(2 * i)] = v;
        out[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::int16_t>(-v);
    }
    return out;
}

std::vector<std::int16_t> pull(SourceRing& ring, std::uint64_t tick, std::int64_t lag,
                               PullKind kind, bool controlled = false) {
    std::vector<std::int16_t> out(960);
    ring.pull(reinterpret_cast<std::uint8_t*>(out.data()), kBlock, tick, lag, kind, controlled);
    return out;
}

class SourceRingTest : public ::testing::Test {
protected:
    void SetUp() override { ring.allocate(SourceRing::kDefaultCapacity); }
    SourceRing ring;
};

TEST_F(SourceRingTest, OverflowKeepsTheNewestBytes) {
    const auto data = countingFrames(50000);  // 200000 bytes
    EXPECT_EQ(ring.push(data.data(), 200000), 192000);
    EXPECT_EQ(ring.fillBytes(), 192000);
    std::vector<std::int16_t> first(4);
    ASSERT_EQ(ring.take(reinterpret_cast<std::uint8_t*>(first.data()), 8), 8);
    EXPECT_EQ(first[0], data[4000]);  // 8000 bytes = 2000 frames were dropped
    EXPECT_EQ(first[2], data[4002]);

    // Overflow by pushes of a normal size drops the oldest too.
    ring.clear();
    for (int i = 0; i < 101; ++i) {
        const auto block = countingFrames(480, i * 480);
        ring.push(block.data(), kBlock);
    }
    EXPECT_EQ(ring.fillBytes(), 192000);
    ASSERT_EQ(ring.take(reinterpret_cast<std::uint8_t*>(first.data()), 8), 8);
    EXPECT_EQ(first[0], countingFrames(1, 480)[0]);
}

TEST_F(SourceRingTest, ShortPullPadsWithARampToSilenceAndCountsUnderrun) {
    const auto data = countingFrames(250, 1000);  // 1000 bytes
    ring.push(data.data(), 1000);
    const auto out = pull(ring, 1, kBlock, PullKind::Queue);
    for (int i = 0; i < 250; ++i) {
        ASSERT_EQ(out[static_cast<std::size_t>(2 * i)], data[static_cast<std::size_t>(2 * i)]) << i;
    }
    const int last = data[2 * 249];
    // Padding frame 250 + j ramps from the last frame to 0 over 64 frames.
    for (int j = 0; j < 64; ++j) {
        const int expected = (64 - j) * last / 64;
        ASSERT_EQ(out[static_cast<std::size_t>(2 * (250 + j))], expected) << j;
    }
    for (int i = 314; i < 480; ++i) {
        ASSERT_EQ(out[static_cast<std::size_t>(2 * i)], 0) << i;
    }
    EXPECT_EQ(ring.silentFrames(), 230u);
}

TEST_F(SourceRingTest, StreamBlockOfFourHundredSeventyNineFramesIsStretched) {
    for (const int frames : {479, 478}) {
        ring.clear();
        const auto data = countingFrames(frames, 100);
        ring.push(data.data(), 4 * frames);
        const auto out = pull(ring, 1, 0, PullKind::Stream);
        EXPECT_EQ(out[0], data[0]);
        EXPECT_EQ(out[2 * 479], data[static_cast<std::size_t>(2 * (frames - 1))]) << frames;
        for (int i = 0; i < 480; ++i) {
            ASSERT_NE(out[static_cast<std::size_t>(2 * i)], 0) << i;  // no padding
        }
        EXPECT_EQ(ring.silentFrames(), 0u);
    }
}

TEST_F(SourceRingTest, SkippedTicksAreDiscardedDownToTheLag) {
    struct Case {
        int blocksHeld;
        std::int64_t expectedFillAfter;
    } cases[] = {
        {12, (12 - 1 - 5 - 1) * kBlock},  // 5 blocks owed, all above the lag
        {4, kBlock * 1 - kBlock},  // bounded by what exceeds the lag (1 block kept, delivered)
    };
    for (const auto& c : cases) {
        ring.clear();
        for (int i = 0; i < c.blocksHeld; ++i) {
            const auto block = countingFrames(480, i * 480);
            ring.push(block.data(), kBlock);
        }
        pull(ring, 1, kBlock, PullKind::Stream);
        const auto out = pull(ring, 7, kBlock, PullKind::Stream);
        EXPECT_EQ(ring.fillBytes(), std::max<std::int64_t>(0, c.expectedFillAfter)) << c.blocksHeld;
        if (c.blocksHeld == 12) {
            // Block 6 follows block 0 (after the 64-frame ramp over the cut).
            EXPECT_EQ(out[2 * 100], countingFrames(1, 6 * 480 + 100)[0]);
        }
    }
}

TEST_F(SourceRingTest, FirstPullOfATrackedRingStartsAtTheNewestAudio) {
    for (int i = 0; i < 10; ++i) {
        const auto packet = countingFrames(480, i * 480);
        ring.capturePush(packet.data(), 480, 480, 480, 0);
    }
    const auto out = pull(ring, 1, kBlock, PullKind::Stream, true);
    // The last packet, ramped in from silence over the skip.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2 * 100], countingFrames(1, 9 * 480 + 100)[0]);
    EXPECT_EQ(ring.fillBytes(), 0);
}

TEST_F(SourceRingTest, TrackedPullDropsAudioBeforeADiscontinuity) {
    // Steady state first: one packet per tick.
    std::uint64_t tick = 1;
    for (; tick <= 3; ++tick) {
        const auto packet = countingFrames(480, static_cast<int>(tick) * 480);
        ring.capturePush(packet.data(), 480, 480, 480, 0);
        pull(ring, tick, kBlock, PullKind::Stream, true);
    }
    // A wake whose audio restarts after 200 frames: the older part goes.
    const auto packet = countingFrames(960, 20000);
    ring.capturePush(packet.data(), 960, 760, 200, 0);
    const auto meta = ring.captureMetadata();
    EXPECT_TRUE(meta.discontinuityPending);
    const auto out = pull(ring, tick, kBlock, PullKind::Stream, true);
    EXPECT_FALSE(ring.captureMetadata().discontinuityPending);
    // Audio now starts at or after the discontinuity; a ramp runs in from the
    // last frame delivered, so compare past the ramp.
    const auto tailPosition = static_cast<std::size_t>(2 * 100);
    EXPECT_GE(out[tailPosition], countingFrames(1, 20000 + 200)[0]);
}

TEST_F(SourceRingTest, MediaRingRealignsAfterTheReaderFellBehind) {
    for (int i = 0; i < 2; ++i) {
        const auto block = countingFrames(480, i * 480);
        ring.push(block.data(), kBlock);
    }
    pull(ring, 1, kBlock, PullKind::Media);
    pull(ring, 2, kBlock, PullKind::Media);
    // Ticks 3, 4, 5 find the ring empty (the reader is behind): owed.
    pull(ring, 3, kBlock, PullKind::Media);
    pull(ring, 4, kBlock, PullKind::Media);
    pull(ring, 5, kBlock, PullKind::Media);
    for (int i = 2; i < 8; ++i) {
        const auto block = countingFrames(480, i * 480);
        ring.push(block.data(), kBlock);
    }
    const auto out = pull(ring, 6, kBlock, PullKind::Media);
    // Blocks 2..4 belong to ticks 3..5 and are discarded; tick 6 plays block 5.
    EXPECT_EQ(out[2 * 100], countingFrames(1, 5 * 480 + 100)[0]);
    EXPECT_EQ(ring.fillBytes(), 2 * kBlock);
}

TEST_F(SourceRingTest, FastQueueProducerLosesExactlyItsSurplus) {
    // 0.2 % faster than 48 kHz: 1923.84 bytes per tick on average.
    std::vector<std::int16_t> source = countingFrames(48100);
    double owed = 0;
    std::uint64_t pushedBytes = 0;
    std::size_t cursor = 0;
    auto pushTick = [&] {
        owed += 1920.0 * 1.002;
        auto bytes = static_cast<std::int64_t>(owed) & ~std::int64_t{3};
        owed -= static_cast<double>(bytes);
        std::vector<std::uint8_t> chunk(static_cast<std::size_t>(bytes));
        for (std::int64_t b = 0; b < bytes; b += 4) {
            std::memcpy(chunk.data() + b, &source[(cursor++ % 48100) * 2], 4);
        }
        ring.push(chunk.data(), bytes);
        pushedBytes += static_cast<std::uint64_t>(bytes);
    };
    for (int i = 0; i < 4; ++i) {
        pushTick();  // a few blocks of headroom
    }
    std::int64_t maxFill = 0;
    const std::uint64_t ticks = 3000;
    for (std::uint64_t tick = 1; tick <= ticks; ++tick) {
        pushTick();
        pull(ring, tick, kBlock, PullKind::Queue);
        maxFill = std::max(maxFill, ring.fillBytes());
    }
    const auto consumed = static_cast<std::int64_t>(pushedBytes) - ring.fillBytes();
    const std::int64_t droppedFrames = (consumed - static_cast<std::int64_t>(ticks) * kBlock) / 4;
    // Without drops the fill would have grown by 0.2 % of 30 s = 2880 frames.
    EXPECT_GT(droppedFrames, 1000);
    EXPECT_LE(droppedFrames, 2880 + 10);
    EXPECT_LT(ring.fillBytes(), 6 * kBlock);
    EXPECT_EQ(ring.silentFrames(), 0u);
}

TEST_F(SourceRingTest, RingWithoutStorageIgnoresPushesAndDeliversSilence) {
    SourceRing empty;
    const auto data = countingFrames(480);
    EXPECT_EQ(empty.push(data.data(), kBlock), 0);
    const auto out = pull(empty, 1, kBlock, PullKind::Stream);
    EXPECT_EQ(out, std::vector<std::int16_t>(960, 0));
}

}  // namespace
