// The Android Wi-Fi audio pipeline: jitter estimate, discontinuity flush and
// queue trimming with an injected clock, and the decode thread's playout
// order and failure path with a recording sink.

#include <atomic>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "media/pcmhub/SourcePcmHub.h"
#include "receivers/androidwifi/AndroidWifiAudioPipeline.h"

namespace {

using receivers::AndroidWifiAudioPipeline;

struct FakeClock {
    std::atomic<std::int64_t> ns{1000000000};
    AndroidWifiAudioPipeline::Clock fn() {
        return [this] { return ns.load(); };
    }
};

// Records what the decode thread hands it.
class RecordingSink : public AndroidWifiAudioPipeline::Sink {
public:
    struct Log {
        std::mutex mutex;
        std::vector<std::int64_t> timestamps;
        std::size_t count() {
            std::lock_guard<std::mutex> lock(mutex);
            return timestamps.size();
        }
    };
    RecordingSink(Log& log, bool withSession) : log_(log), withSession_(withSession) {}
    ~RecordingSink() override { media::SourcePcmHub::instance().endSession(session_); }
    bool open() override {
        if (withSession_) {
            session_ = media::SourcePcmHub::instance().beginSession();
        }
        return true;
    }
    std::uint64_t hubSession() const override { return session_; }
    void decode(const std::uint8_t*, int, std::int64_t ptsUs) override {
        std::lock_guard<std::mutex> lock(log_.mutex);
        log_.timestamps.push_back(ptsUs);
    }

private:
    Log& log_;
    bool withSession_;
    std::uint64_t session_ = 0;
};

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    for (int i = 0; i < timeoutMs / 5; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

const std::vector<std::uint8_t> kFrame(300, 0x21);

TEST(AndroidWifiAudioPipelineTest, JitterEstimateFollowsArrivalSpread) {
    struct Step {
        std::int64_t ts;         // phone timestamp, µs
        std::int64_t arrivalUs;  // arrival on the injected clock
        double jitter;
        std::int64_t target;
        std::int64_t frameDuration;
    };
    const Step steps[] = {
        {0, 0, 0.0, 40000, 23000},               // first packet: nothing to compare
        {23000, 23000, 0.0, 30000, 23000},       // on time
        {46000, 56000, 1000.0, 32000, 23000},    // 10 ms late
        {69000, 69000, 1900.0, 33800, 23000},    // 10 ms early relative to the last
        {79000, 79000, 1710.0, 33420, 10000},    // shorter frames, on time
        {79000, 90000, 1710.0, 33420, 10000},    // same timestamp: no update
        {-1, 95000, 1710.0, 33420, 10000},       // no timestamp: no update
        {200000, 96000, 1710.0, 33420, 10000},   // previous had none: no update
        {5300001, 97000, 1710.0, 33420, 10000},  // more than 5 s ahead: no update
        {5400001, 50000, 1710.0, 33420, 10000},  // arrival went back: no update
        {5400002, 60000, 2538.9, 35077, 5000},   // 1 us step: frames clamped to 5 ms
    };
    FakeClock clock;
    AndroidWifiAudioPipeline pipeline(clock.fn());
    const std::int64_t base = clock.ns.load();
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        clock.ns.store(base + s.arrivalUs * 1000);
        ASSERT_TRUE(pipeline.push(kFrame.data(), static_cast<int>(kFrame.size()), s.ts));
        const auto st = pipeline.stats();
        EXPECT_NEAR(st.jitterUs, s.jitter, 1e-6);
        EXPECT_EQ(st.targetDelayUs, s.target);
        EXPECT_EQ(st.frameDurationUs, s.frameDuration);
    }
}

TEST(AndroidWifiAudioPipelineTest, TargetDelayIsClampedAndFrameDurationBounded) {
    FakeClock clock;
    AndroidWifiAudioPipeline pipeline(clock.fn());
    // Wildly late arrivals push the target to its 60 ms ceiling; a 100 ms
    // timestamp step is clamped to 60 ms frames.
    std::int64_t ts = 0;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(pipeline.push(kFrame.data(), 300, ts));
        ts += 100000;
        clock.ns += 400000000;
    }
    const auto st = pipeline.stats();
    EXPECT_EQ(st.targetDelayUs, 60000);
    EXPECT_EQ(st.frameDurationUs, 60000);
}

TEST(AndroidWifiAudioPipelineTest, DiscontinuitiesFlushAndOverflowTrims) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> timestamps;
        int payloadBytes;
        std::size_t entriesLeft;
        std::uint64_t dropped;
        std::uint64_t generation;
    };
    const Case cases[] = {
        {"steady 3 frames", {0, 23000, 46000}, 300, 3, 0, 1},
        {"timestamp goes back", {0, 23000, 46000, 10000}, 300, 1, 0, 2},
        {"jump over 5 s", {0, 23000, 5023001}, 300, 1, 0, 2},
        // Exactly 5 s is no jump, but 5 s of sound is trimmed to the newest.
        {"jump of exactly 5 s", {0, 5000000}, 300, 1, 1, 2},
        // 6 frames without timestamps = 138 ms > 120 ms: trimmed to 69 ms.
        {"too much sound", {-1, -1, -1, -1, -1, -1}, 300, 3, 3, 2},
        // 5 MiB queued: trimmed to 2 MiB (two entries).
        {"too many bytes", {0, 1, 2, 3, 4}, 1048576, 2, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        AndroidWifiAudioPipeline pipeline(clock.fn());
        const std::vector<std::uint8_t> payload(static_cast<std::size_t>(c.payloadBytes), 1);
        for (const std::int64_t ts : c.timestamps) {
            ASSERT_TRUE(pipeline.push(payload.data(), c.payloadBytes, ts));
        }
        const auto st = pipeline.stats();
        EXPECT_EQ(st.queuedEntries, c.entriesLeft);
        EXPECT_EQ(st.droppedPackets, c.dropped);
        EXPECT_EQ(st.generation, c.generation);
        EXPECT_EQ(st.queuedBytes, c.entriesLeft * static_cast<std::size_t>(c.payloadBytes));
    }
    // Many entries with timestamps 1 µs apart: trimmed at 49 down to 24.
    FakeClock clock;
    AndroidWifiAudioPipeline pipeline(clock.fn());
    for (int i = 0; i < 49; ++i) {
        ASSERT_TRUE(pipeline.push(kFrame.data(), 300, i));
    }
    EXPECT_EQ(pipeline.stats().queuedEntries, 24u);
    EXPECT_EQ(pipeline.stats().droppedPackets, 25u);
}

TEST(AndroidWifiAudioPipelineTest, BufferedDurationAndRefusedPayloads) {
    FakeClock clock;
    AndroidWifiAudioPipeline pipeline(clock.fn());
    EXPECT_EQ(pipeline.bufferedDurationUs(), 0);
    ASSERT_TRUE(pipeline.push(kFrame.data(), 300, 1000));
    EXPECT_EQ(pipeline.bufferedDurationUs(), 23000);
    ASSERT_TRUE(pipeline.push(kFrame.data(), 300, 31000));
    EXPECT_EQ(pipeline.bufferedDurationUs(), 30000 + 30000);  // frames now 30 ms long
    ASSERT_TRUE(pipeline.push(kFrame.data(), 300, -5));
    EXPECT_EQ(pipeline.bufferedDurationUs(), 3 * 30000);  // newest has no time

    const std::vector<std::uint8_t> big(1048577, 0);
    EXPECT_FALSE(pipeline.push(nullptr, 10, 0));
    EXPECT_FALSE(pipeline.push(kFrame.data(), 0, 0));
    EXPECT_FALSE(pipeline.push(kFrame.data(), -3, 0));
    EXPECT_FALSE(pipeline.push(big.data(), static_cast<int>(big.size()), 0));
    EXPECT_EQ(pipeline.stats().queuedEntries, 3u);
}

TEST(AndroidWifiAudioPipelineTest, DecodeThreadPlaysInOrderAndFailsWithoutHubSession) {
    {
        RecordingSink::Log log;
        AndroidWifiAudioPipeline pipeline(
            {}, [&] { return std::make_unique<RecordingSink>(log, true); });
        ASSERT_TRUE(pipeline.startDecodeThread());
        EXPECT_FALSE(pipeline.startDecodeThread());
        for (int i = 0; i < 8; ++i) {
            ASSERT_TRUE(pipeline.push(kFrame.data(), 300, i * 10000));
        }
        ASSERT_TRUE(waitFor([&] { return log.count() == 8; }, 5000));
        std::lock_guard<std::mutex> lock(log.mutex);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(log.timestamps[static_cast<std::size_t>(i)], i * 10000);
        }
    }
    {
        RecordingSink::Log log;
        AndroidWifiAudioPipeline pipeline(
            {}, [&] { return std::make_unique<RecordingSink>(log, false); });
        ASSERT_TRUE(pipeline.startDecodeThread());
        ASSERT_TRUE(waitFor([&] { return pipeline.failed(); }, 5000));
        EXPECT_FALSE(pipeline.push(kFrame.data(), 300, 0));
        EXPECT_EQ(log.count(), 0u);
    }
    {
        // Another producer taking the hub ends the loop; later pushes fail.
        RecordingSink::Log log;
        AndroidWifiAudioPipeline pipeline(
            {}, [&] { return std::make_unique<RecordingSink>(log, true); });
        ASSERT_TRUE(pipeline.startDecodeThread());
        ASSERT_TRUE(pipeline.push(kFrame.data(), 300, 0));
        ASSERT_TRUE(waitFor([&] { return log.count() == 1; }, 5000));
        const std::uint64_t other = media::SourcePcmHub::instance().beginSession();
        ASSERT_TRUE(pipeline.push(kFrame.data(), 300, 23000));
        ASSERT_TRUE(waitFor([&] { return pipeline.failed(); }, 5000));
        EXPECT_FALSE(pipeline.push(kFrame.data(), 300, 46000));
        media::SourcePcmHub::instance().endSession(other);
    }
}

}  // namespace
