#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The sound path of one Android Wi-Fi audio connection: the reader pushes AAC
// frames with the phone's timestamps; a decode thread of its own plays each
// frame at its timestamp (after a pre-roll of targetDelayUs), decodes it with
// a CastAudioDecoder and thereby feeds the speaker and the PCM hub.
//
// Queue bound: once the queue holds more than 120 ms of sound, 48 entries or
// 4 MiB it is trimmed (oldest first) back to 80 ms, 24 entries and 2 MiB;
// every dropped entry is counted. A timestamp that goes back or jumps more
// than 5 s ahead flushes the queue. Each flush or trim advances `generation`,
// which restarts the playout timeline.
//
// Threads: push() and destroy on the reader's (connection) thread; the
// decode loop on the pipeline's own thread "awifi-audio". Everything below
// the mutex is guarded by it; the decode thread never decodes holding it.
namespace receivers {

class AndroidWifiAudioPipeline {
public:
    // Monotonic time in nanoseconds; tests inject their own.
    using Clock = std::function<std::int64_t()>;
    // One decoded sound output: open() once on the decode thread, then
    // decode(payload, ts) for each frame; hubSession() is the PCM-hub token it
    // writes under (0 = none, the pipeline then fails).
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual bool open() = 0;
        virtual std::uint64_t hubSession() const = 0;
        virtual void decode(const std::uint8_t* data, int size, std::int64_t ptsUs) = 0;
    };
    using SinkFactory = std::function<std::unique_ptr<Sink>()>;

    static constexpr std::int64_t kNoTimestamp = std::numeric_limits<std::int64_t>::min();
    static constexpr int kMaxPayload = 1048576;

    struct Stats {
        std::int64_t targetDelayUs = 0;
        std::int64_t frameDurationUs = 0;
        double jitterUs = 0;
        std::uint64_t generation = 0;
        std::uint64_t droppedPackets = 0;
        std::uint64_t queuedBytes = 0;
        std::size_t queuedEntries = 0;
        std::uint64_t decodedPackets = 0;
        std::uint64_t latePackets = 0;
        bool failed = false;
    };

    // Defaults: the steady clock and a CastAudioDecoder opened for AAC
    // (44100 Hz stereo) with 20 ms target latency and a 5 ms device buffer,
    // feeding the PCM hub.
    explicit AndroidWifiAudioPipeline(Clock clock = {}, SinkFactory sinkFactory = {});
    ~AndroidWifiAudioPipeline();  // destroy(): stops and joins the thread
    AndroidWifiAudioPipeline(const AndroidWifiAudioPipeline&) = delete;
    AndroidWifiAudioPipeline& operator=(const AndroidWifiAudioPipeline&) = delete;

    // Copies and queues one frame. False when refused (bad length, stopped or
    // failed pipeline).
    bool push(const std::uint8_t* data, int length, std::int64_t timestampUs);
    std::int64_t bufferedDurationUs();
    // False when a decode thread already exists or cannot be created.
    bool startDecodeThread();
    bool failed();
    Stats stats();

private:
    struct Entry {
        std::vector<std::uint8_t> payload;
        std::int64_t timestampUs = kNoTimestamp;
        std::int64_t arrivalNs = 0;
    };

    void decodeLoop();
    std::int64_t bufferedDurationLocked() const;
    void clearQueueLocked();
    // Waits on the condition until `deadlineNs` on the pipeline clock or
    // until `stop` is set or `wake` returns true. Caller holds `lock`.
    void waitUntil(std::unique_lock<std::mutex>& lock, std::int64_t deadlineNs,
                   const std::function<bool()>& wake);
    void destroy();

    const Clock clock_;
    const SinkFactory sinkFactory_;

    std::mutex mutex_;
    std::condition_variable cond_;
    // Guarded by mutex_:
    std::deque<Entry> queue_;
    bool stop_ = false;
    bool failed_ = false;
    std::uint64_t queuedBytes_ = 0;
    std::uint64_t generation_ = 1;
    std::uint64_t droppedPackets_ = 0;
    std::int64_t targetDelayUs_ = 40000;
    std::int64_t frameDurationUs_ = 23000;
    double jitterUs_ = 0.0;
    bool hasPrevious_ = false;
    std::int64_t previousArrivalNs_ = 0;
    std::int64_t previousTimestampUs_ = kNoTimestamp;
    std::uint64_t decodedPackets_ = 0;
    std::uint64_t latePackets_ = 0;
    bool threadStarted_ = false;

    // Reader thread only (joined by destroy()).
    std::thread decodeThread_;
};

}  // namespace receivers
