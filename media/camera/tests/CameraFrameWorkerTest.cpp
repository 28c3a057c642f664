/*
 * Drives the frame worker against a fake camera whose send call can be held, so a test decides how
 * long the library stays busy. Frames come from a real snapshot pool and carry a tag in their
 * first byte; the fake records that byte, which shows which frames arrived and in what order. The
 * worker's thread fills these records under the fake's mutex and signals the test, which waits on
 * a condition over them. One test exercises the pool alone.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "media/camera/SnapshotPool.h"
#include "media/camera/VirtualCameraFrameWorker.h"

namespace {

// A camera library double whose SendFrameNV12 can be held inside the call.
class FakeCamera {
public:
    media::CameraFrameOutput output() {
        return {[this](int w, int h, int f) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // Recorded even when the call is about to fail, so a test can wait for a
                    // failed announcement.
                    formats.push_back({w, h, f});
                    changed_.notify_all();
                    return failFormat ? 87u : 0u;
                },
                [this](const std::uint8_t* data, int w, int, int) {
                    std::unique_lock<std::mutex> lock(mutex_);
                    inside = true;
                    changed_.notify_all();
                    // Waiting gives the mutex up, so the test can still see inside and call
                    // setHold() while the worker is stuck here.
                    changed_.wait(lock, [this] { return !hold; });
                    inside = false;
                    sent.push_back(data[0]);
                    widths.push_back(w);
                    changed_.notify_all();
                    return 0u;
                }};
    }
    void setHold(bool h) {
        std::lock_guard<std::mutex> lock(mutex_);
        hold = h;
        changed_.notify_all();
    }
    // The condition runs with mutex_ held, so it may read the records but must not lock. The
    // result is false after five seconds, which fails the test rather than hanging it.
    bool waitUntil(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), done);
    }
    struct Format {
        int w, h, f;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    bool hold = false;
    bool inside = false;
    std::atomic<bool> failFormat{false};
    std::vector<Format> formats;
    std::vector<int> sent;  // first byte of every frame sent
    std::vector<int> widths;
};

media::SnapshotRef frame(media::SnapshotPool& pool, int w, int h, std::uint8_t tag) {
    // NV12 takes one and a half bytes per pixel: 4 x 2 gives 12 bytes.
    media::SnapshotRef s = pool.acquireSnapshot(static_cast<std::size_t>(w) * h * 3 / 2);
    if (s) {
        s->bytes[0] = tag;
        s->width = w;
        s->height = h;
        // The pool then holds a reference of its own beside the returned one.
        pool.setLastSnapshot(s);
    }
    return s;
}

TEST(CameraFrameWorkerTest, LatestWinsWhileTheLibraryIsBusy) {
    FakeCamera camera;
    media::SnapshotPool pool;
    media::VirtualCameraFrameWorker worker(camera.output());
    ASSERT_TRUE(worker.start());
    EXPECT_FALSE(worker.start());
    camera.setHold(true);
    worker.submit(frame(pool, 4, 2, 1), 1);
    // Without this wait, frame 1 could still be pending and be replaced by frame 2.
    ASSERT_TRUE(camera.waitUntil([&] { return camera.inside; }));
    // Three more while the first is inside SendFrameNV12: only the newest is
    // sent afterwards, and the pool never runs dry.
    for (std::uint8_t tag = 2; tag <= 4; ++tag) {
        auto s = frame(pool, 4, 2, tag);
        ASSERT_TRUE(s) << int(tag);
        worker.submit(std::move(s), 1);
    }
    camera.setHold(false);
    ASSERT_TRUE(camera.waitUntil([&] { return camera.sent.size() == 2; }));
    worker.stop();
    EXPECT_EQ(camera.sent, (std::vector<int>{1, 4}));
    // Tags 2 and 3 were replaced while pending; tag 4 was the one left to send.
    EXPECT_EQ(worker.replacedPending(), 2u);
    EXPECT_EQ(camera.formats.size(), 1u);
}

TEST(CameraFrameWorkerTest, FormatIsAnnouncedOnSizeChangeAndAfterClear) {
    FakeCamera camera;
    media::SnapshotPool pool;
    media::VirtualCameraFrameWorker worker(camera.output());
    ASSERT_TRUE(worker.start());
    auto sendAndWait = [&](int w, std::uint8_t tag) {
        const std::size_t before = camera.sent.size();
        worker.submit(frame(pool, w, 2, tag), 1);
        ASSERT_TRUE(camera.waitUntil([&] { return camera.sent.size() == before + 1; }));
    };
    sendAndWait(4, 1);
    sendAndWait(4, 2);
    sendAndWait(6, 3);
    worker.clear();  // camera switched off, then on again
    sendAndWait(6, 4);
    // A failing announcement drops that frame; the next one retries.
    camera.failFormat = true;
    worker.submit(frame(pool, 8, 2, 5), 1);
    // The fourth announcement is the failing one, after widths 4, 6 and the 6 repeated by clear().
    ASSERT_TRUE(camera.waitUntil([&] { return camera.formats.size() == 4; }));
    // The fake picks its result before it unlocks, so the failed call can no longer turn into a
    // success here.
    camera.failFormat = false;
    sendAndWait(8, 6);
    worker.stop();
    ASSERT_EQ(camera.formats.size(), 5u);
    EXPECT_EQ(camera.formats[0].w, 4);
    EXPECT_EQ(camera.formats[1].w, 6);
    EXPECT_EQ(camera.formats[2].w, 6);
    EXPECT_EQ(camera.formats[4].w, 8);
    // Tag 5 is absent because its announcement failed.
    EXPECT_EQ(camera.sent, (std::vector<int>{1, 2, 3, 4, 6}));
}

TEST(CameraFrameWorkerTest, InvalidSnapshotsAndCallsAfterStopDoNothing) {
    FakeCamera camera;
    media::SnapshotPool pool;
    media::VirtualCameraFrameWorker worker(camera.output());
    ASSERT_TRUE(worker.start());
    worker.submit(nullptr, 1);
    auto empty = std::make_shared<media::OzraNv12FrameSnapshot>();
    worker.submit(empty, 1);
    auto zero = frame(pool, 4, 2, 1);
    zero->height = 0;
    worker.submit(zero, 1);
    // Joining the worker first means that nothing can still be on its way to the camera when the
    // records are checked.
    worker.stop();
    worker.submit(frame(pool, 4, 2, 2), 1);
    worker.clear();
    EXPECT_TRUE(camera.sent.empty());
    EXPECT_TRUE(camera.formats.empty());
}

TEST(CameraFrameWorkerTest, PoolLeasesAndExhaustion) {
    media::SnapshotPool pool;
    EXPECT_EQ(pool.acquireSnapshot(0), nullptr);
    auto a = pool.acquireSnapshot(12);
    auto b = pool.acquireSnapshot(12);
    auto c = pool.acquireSnapshot(12);
    ASSERT_TRUE(a && b && c);
    // Three leases are out, so a fourth request gets null.
    EXPECT_EQ(pool.acquireSnapshot(12), nullptr);
    pool.setLastSnapshot(a);
    // The pool's last reference is now the only one on this snapshot.
    a.reset();
    // The view's own last reference is dropped to free one.
    auto d = pool.acquireSnapshot(6);
    ASSERT_TRUE(d);
    // The size follows the new request, not the 12 bytes leased before.
    EXPECT_EQ(d->bytes.size(), 6u);
    EXPECT_EQ(pool.lastSnapshot(), nullptr);
}

TEST(CameraFrameWorkerTest, StalledLibraryDropsFramesAndKeepsMemoryFlat) {
    FakeCamera camera;
    media::SnapshotPool pool;
    media::VirtualCameraFrameWorker worker(camera.output());
    ASSERT_TRUE(worker.start());
    camera.setHold(true);
    int accepted = 0;
    for (int i = 0; i < 300; ++i) {
        auto s = frame(pool, 64, 64, static_cast<std::uint8_t>(i & 0xff));
        if (s) {
            ++accepted;
            worker.submit(std::move(s), 1);
        }
    }
    // Three pool snapshots are all that ever existed: every frame found one.
    EXPECT_EQ(accepted, 300);
    camera.setHold(false);
    worker.stop();
    // One frame was inside the call and one was pending; stop() may come before the pending one is
    // taken.
    EXPECT_LE(camera.sent.size(), 2u);
    EXPECT_GE(worker.replacedPending(), 297u);
}

}  // namespace
