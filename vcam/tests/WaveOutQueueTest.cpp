#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "vcam/WaveOutQueue.h"

namespace {

using vcam::WaveOutQueue;

// A device that stops taking sound must not block playback for good: a
// full queue reports a write fault, and draining gives up and drops the
// rest. A running device plays everything.
TEST(WaveOutQueue, StalledDeviceIsReportedNotWaitedOnForever) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    WaveOutQueue queue(200);
    ASSERT_TRUE(queue.open());
    const std::vector<std::uint8_t> tenth(WaveOutQueue::kBytesPerSecond / 10, 0);
    EXPECT_EQ(queue.queue(nullptr, 4), 87u);

    queue.setPaused(true);
    std::uint32_t result = 0;
    // Fill past the half-second bound; the next buffer then waits on a
    // device that never plays.
    for (int i = 0; i < 10 && result == 0; ++i) {
        result = queue.queue(tenth.data(), tenth.size());
    }
    EXPECT_EQ(result, 29u);
    EXPECT_FALSE(queue.drain());
    EXPECT_EQ(queue.queuedBytes(), 0u);

    queue.setPaused(false);
    EXPECT_EQ(queue.queue(tenth.data(), tenth.size()), 0u);
    EXPECT_TRUE(queue.drain());
    EXPECT_EQ(queue.queuedBytes(), 0u);
    queue.close();
    EXPECT_EQ(queue.queue(tenth.data(), tenth.size()), 6u);
}

}  // namespace
