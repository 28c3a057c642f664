/*
 * Checks the packet queue's numbering and trimming, and the signal that wakes its reader.
 * Producers append shared records, the queue numbers them and drops old ones past its limit, and
 * readers ask for the first record after the sequence they last saw. The signal works alike with a
 * count: a reader waits for it to differ from the value it remembers, so a notify that comes
 * before the wait is not lost.
 */
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "livestream/encoders/common/EncodedPacketQueue.h"
#include "livestream/encoders/common/EncodedPacketSignal.h"

namespace livestream {
namespace {

// The queue fills in the sequence on append; the tests set just the key-frame flag.
struct VideoRecord {
    bool keyFrame = false;
    std::uint64_t sequence = 0;
};
struct SoundRecord {
    std::uint64_t sequence = 0;
};

using VideoQueue = EncodedPacketQueue<VideoRecord, TrimRule::WholeGroups>;

// Appends `count` records; those whose sequence is in `keys` are key frames.
void appendVideo(VideoQueue& queue, int count, const std::set<std::uint64_t>& keys) {
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<VideoRecord>();
        // Append will give the record lastSequence() + 1, so the flag has to be chosen from that
        // number beforehand.
        record->keyFrame = keys.count(queue.lastSequence() + 1) != 0;
        queue.append(record);
    }
}

TEST(EncodedPacketQueue, TrimsWholeGroupsOrTheOldestRecord) {
    struct Case {
        const char* what;
        std::set<std::uint64_t> keys;
        std::size_t size;
        std::uint64_t front;
        bool frontIsKey;
    };
    // The limit is 180 and record 181 overflows it. With keys at 1, 61 and 121, records 1 to 60 go
    // and 61 to 181 remain, which is 121. With no later key, just record 1 goes and 180 remain.
    // With a key at 181, everything before it goes and one remains.
    const Case cases[] = {
        {"groups of 60: the first group goes in one step", {1, 61, 121}, 121, 61, true},
        {"no key frame behind the oldest: one record goes", {1}, 180, 2, false},
        {"a key frame at the back only", {1, 181}, 1, 181, true},
    };
    for (const Case& c : cases) {
        VideoQueue queue(180);
        appendVideo(queue, 180, c.keys);
        EXPECT_EQ(queue.size(), 180u) << c.what;
        appendVideo(queue, 1, c.keys);
        EXPECT_EQ(queue.size(), c.size) << c.what;
        EXPECT_EQ(queue.front()->sequence, c.front) << c.what;
        EXPECT_EQ(queue.front()->keyFrame, c.frontIsKey) << c.what;
        EXPECT_EQ(queue.lastSequence(), 181u) << c.what;
        EXPECT_EQ(queue.back()->sequence, 181u) << c.what;
    }
}

TEST(EncodedPacketQueue, SequencesSurviveClearAndRestartOnlyWithRestart) {
    VideoQueue queue(180);
    EXPECT_EQ(queue.lastSequence(), 0u);
    EXPECT_EQ(queue.firstAfter(0), nullptr);
    appendVideo(queue, 3, {1});
    EXPECT_EQ(queue.firstAfter(0)->sequence, 1u);
    EXPECT_EQ(queue.firstAfter(2)->sequence, 3u);
    EXPECT_EQ(queue.firstAfter(3), nullptr);
    EXPECT_TRUE(queue.hasAfter(2));
    EXPECT_FALSE(queue.hasAfter(3));
    queue.clear();
    // Clearing keeps the numbering, so a reader that stopped at 3 still sees the next record, 4,
    // as new. After a restart numbering begins at 1 again, and a reader has to go back to 0 as
    // well.
    EXPECT_EQ(queue.lastSequence(), 3u);
    appendVideo(queue, 1, {});
    EXPECT_EQ(queue.front()->sequence, 4u);
    queue.restart();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.lastSequence(), 0u);
    appendVideo(queue, 1, {});
    EXPECT_EQ(queue.front()->sequence, 1u);
}

TEST(EncodedPacketQueue, SoundDropsTheOldestBeyondItsLimit) {
    EncodedPacketQueue<SoundRecord, TrimRule::Oldest> queue(300);
    for (int i = 0; i < 301; ++i) {
        queue.append(std::make_shared<SoundRecord>());
    }
    // Records 1 to 301 against a limit of 300: the first is dropped, leaving 2 to 301.
    EXPECT_EQ(queue.size(), 300u);
    EXPECT_EQ(queue.front()->sequence, 2u);
    EXPECT_EQ(queue.back()->sequence, 301u);
    // A reader keeps a record alive after the queue dropped it.
    auto held = queue.firstAfter(1);
    queue.clear();
    EXPECT_EQ(held->sequence, 2u);
}

// The publisher's one wake-up for both queues: a notify on another thread
// ends a sleeping waitChange at once (the limit is far beyond any wake-up, so
// a missed one shows as false); a count that moved already, or no time to
// wait, never sleeps.
TEST(EncodedPacketSignal, ANotifyEndsTheWaitAndAMovedCountNeverSleeps) {
    EncodedPacketSignal signal;
    // Taken before the thread exists, so a notify that lands before the thread really sleeps still
    // shows as a moved count.
    const std::uint64_t start = signal.count();
    EXPECT_FALSE(signal.waitChange(start, 0));

    std::atomic<bool> asleep{false};
    std::atomic<bool> woken{false};
    std::thread publisher([&] {
        // Set just before the wait, so it tells that the thread is about to sleep, not that it
        // already does.
        asleep = true;
        woken = signal.waitChange(start, 60000);
    });
    while (!asleep.load()) {
        std::this_thread::yield();
    }
    signal.notify();
    publisher.join();
    EXPECT_TRUE(woken.load());
    EXPECT_EQ(signal.count(), start + 1);

    EXPECT_TRUE(signal.waitChange(start, 60000));
    // Against the current count nothing has moved, so the wait runs out its limit and reports
    // false.
    EXPECT_FALSE(signal.waitChange(signal.count(), 1));
}

}  // namespace
}  // namespace livestream
