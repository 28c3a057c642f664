/*
 * Turns pushed AAC frames into timed playback. push() updates the jitter estimate, derives the
 * pre-roll from it, keeps the queue within bounds and wakes the decode thread. decodeLoop() takes
 * frames from the front, maps each timestamp onto the local clock through a base pair (timestamp,
 * clock time) and passes the payload to the sink it created. generation_ is how push() tells the
 * loop that its base no longer fits the queue. startDecodeThread() must run before frames can
 * play, and once the running loop has set failed_, push() refuses frames for good.
 */
#include "receivers/androidwifi/AndroidWifiAudioPipeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <pthread.h>

#include <QDebug>

#include "media/audio/CastAudioDecoder.h"
#include "media/pcmhub/SourcePcmHub.h"

namespace receivers {

namespace {

std::int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class CastAudioSink : public AndroidWifiAudioPipeline::Sink {
public:
    bool open() override {
        decoder_.setFeedsHub(true);
        return decoder_.open(20000, 5000, media::CastAudioDecoder::kTypeAndroidWifi);
    }
    std::uint64_t hubSession() const override { return decoder_.hubSession(); }
    void decode(const std::uint8_t* data, int size, std::int64_t ptsUs) override {
        decoder_.decodePacket(data, size, ptsUs);
    }

private:
    media::CastAudioDecoder decoder_;
};

constexpr std::int64_t kMaxTimelineJumpUs = 5000000;
// A frame more than 120 ms past its play time is skipped undecoded, and the timeline starts
// afresh.
constexpr std::int64_t kLateLimitNs = 120000000;

}  // namespace

AndroidWifiAudioPipeline::AndroidWifiAudioPipeline(Clock clock, SinkFactory sinkFactory)
    : clock_(clock ? std::move(clock) : Clock(steadyNowNs)),
      sinkFactory_(sinkFactory ? std::move(sinkFactory) : SinkFactory([] {
          return std::unique_ptr<Sink>(std::make_unique<CastAudioSink>());
      })) {
}

AndroidWifiAudioPipeline::~AndroidWifiAudioPipeline() {
    destroy();
}

// stop_ is set under the mutex so the decode thread cannot miss it between testing it and going to
// sleep. The join happens with the mutex released, because the loop needs it to get out; a
// decode() call in progress is waited for.
void AndroidWifiAudioPipeline::destroy() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    cond_.notify_all();
    if (decodeThread_.joinable()) {
        decodeThread_.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    clearQueueLocked();
}

void AndroidWifiAudioPipeline::clearQueueLocked() {
    queue_.clear();
    queuedBytes_ = 0;
}

bool AndroidWifiAudioPipeline::push(const std::uint8_t* data, int length,
                                    std::int64_t timestampUs) {
    if (data == nullptr || length < 1 || length > kMaxPayload) {
        return false;
    }
    Entry entry;
    entry.payload.assign(data, data + length);
    // Every negative timestamp becomes kNoTimestamp, so the tests further on need only ask for ts
    // >= 0.
    entry.timestampUs = timestampUs >= 0 ? timestampUs : kNoTimestamp;
    // Read before taking the mutex, so time spent waiting for the lock does not count as network
    // jitter.
    entry.arrivalNs = clock_();
    const std::int64_t ts = entry.timestampUs;
    const std::int64_t arrival = entry.arrivalNs;

    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_ || failed_) {
        return false;
    }
    if (hasPrevious_ && ts >= 0 && previousTimestampUs_ >= 0 && ts > previousTimestampUs_) {
        const std::int64_t delta = ts - previousTimestampUs_;
        const std::int64_t arrivalDelta = (arrival - previousArrivalNs_) / 1000;
        if (delta >= 1 && delta <= kMaxTimelineJumpUs && arrivalDelta >= 0) {
            // Running average that gives a new deviation a weight of one tenth. Frames stamped
            // 23000 us apart but arriving 33000 us apart deviate by 10000, which lifts a jitter of
            // 0 to 1000 and gives a target delay of 32000 us. The 60000 us ceiling is reached at a
            // jitter of 15000.
            jitterUs_ =
                0.9 * jitterUs_ + 0.1 * std::fabs(static_cast<double>(arrivalDelta - delta));
            targetDelayUs_ = std::clamp<std::int64_t>(
                30000 + static_cast<std::int64_t>(std::floor(2.0 * jitterUs_)), 30000, 60000);
            frameDurationUs_ = std::clamp<std::int64_t>(delta, 5000, 60000);
        }
    }
    // Stored even without a timestamp; the next frame then finds no valid predecessor and leaves
    // the estimates alone.
    previousArrivalNs_ = arrival;
    previousTimestampUs_ = ts;
    hasPrevious_ = true;

    if (!queue_.empty() && ts >= 0 && queue_.back().timestampUs >= 0) {
        const std::int64_t newest = queue_.back().timestampUs;
        // An equal timestamp is kept. After a flush the new frame becomes the first entry of the
        // new timeline.
        if (ts < newest || ts - newest > kMaxTimelineJumpUs) {
            clearQueueLocked();
            ++generation_;
        }
    }
    queuedBytes_ += static_cast<std::uint64_t>(length);
    queue_.push_back(std::move(entry));

    // Trimming goes down to lower marks than those that trigger it, so a full queue is not trimmed
    // again on each push. With 23 ms frames the sixth entry makes 138 ms, and three are dropped to
    // leave 69 ms. The newest frame always stays.
    if (bufferedDurationLocked() > 120000 || queue_.size() > 48 || queuedBytes_ > 4194304) {
        bool dropped = false;
        while (queue_.size() > 1 &&
               (bufferedDurationLocked() > 80000 || queue_.size() > 24 || queuedBytes_ > 2097152)) {
            queuedBytes_ -= queue_.front().payload.size();
            queue_.pop_front();
            ++droppedPackets_;
            dropped = true;
        }
        if (dropped) {
            ++generation_;
        }
    }
    lock.unlock();
    cond_.notify_one();
    return true;
}

// The last frame has no successor to measure against, so one estimated frame duration is added:
// stamps 0 and 23000 give 46000 us. If either end lacks a timestamp, the entry count times that
// duration is used instead.
std::int64_t AndroidWifiAudioPipeline::bufferedDurationLocked() const {
    if (queue_.empty()) {
        return 0;
    }
    if (queue_.size() == 1) {
        return frameDurationUs_;
    }
    const std::int64_t first = queue_.front().timestampUs;
    const std::int64_t last = queue_.back().timestampUs;
    if (first >= 0 && last >= 0 && last >= first) {
        return last - first + frameDurationUs_;
    }
    return static_cast<std::int64_t>(queue_.size()) * frameDurationUs_;
}

std::int64_t AndroidWifiAudioPipeline::bufferedDurationUs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bufferedDurationLocked();
}

bool AndroidWifiAudioPipeline::failed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

AndroidWifiAudioPipeline::Stats AndroidWifiAudioPipeline::stats() {
    std::lock_guard<std::mutex> lock(mutex_);
    Stats s;
    s.targetDelayUs = targetDelayUs_;
    s.frameDurationUs = frameDurationUs_;
    s.jitterUs = jitterUs_;
    s.generation = generation_;
    s.droppedPackets = droppedPackets_;
    s.queuedBytes = queuedBytes_;
    s.queuedEntries = queue_.size();
    s.decodedPackets = decodedPackets_;
    s.latePackets = latePackets_;
    s.failed = failed_;
    return s;
}

// threadStarted_ is never reset, so a pipeline gets one decode thread in its life. The flags are
// cleared before the thread exists and so cannot overwrite a failure it reports.
bool AndroidWifiAudioPipeline::startDecodeThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (threadStarted_) {
        return false;
    }
    stop_ = false;
    failed_ = false;
    try {
        decodeThread_ = std::thread([this] { decodeLoop(); });
    } catch (const std::system_error&) {
        failed_ = true;
        return false;
    }
    threadStarted_ = true;
    return true;
}

// Returns with the lock held and does not say why it ended, so callers test stop_ and their own
// condition again. `wake` runs under the lock and must not take the mutex.
void AndroidWifiAudioPipeline::waitUntil(std::unique_lock<std::mutex>& lock,
                                         std::int64_t deadlineNs,
                                         const std::function<bool()>& wake) {
    while (!stop_ && !wake()) {
        const std::int64_t remaining = deadlineNs - clock_();
        if (remaining <= 0) {
            return;
        }
        // Bounded steps, so an injected clock that jumps is noticed.
        cond_.wait_for(lock, std::chrono::nanoseconds(std::min<std::int64_t>(remaining, 5000000)));
    }
}

void AndroidWifiAudioPipeline::decodeLoop() {
    pthread_setname_np(pthread_self(), "awifi-audio");
    std::unique_ptr<Sink> sink = sinkFactory_();
    if (!sink || !sink->open() || sink->hubSession() == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
        clearQueueLocked();
        cond_.notify_all();
        return;
    }
    std::int64_t nextPlayNs = clock_();
    bool haveBase = false;
    std::uint64_t baseGeneration = 0;
    std::int64_t baseTs = kNoTimestamp;
    std::int64_t baseNs = 0;
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_ && queue_.empty()) {
            cond_.wait(lock);
            // The queue ran dry, so the next frame goes through the pre-roll again.
            haveBase = false;
        }
        if (stop_) {
            break;
        }
        if (!haveBase) {
            // Pre-roll: ends when enough sound is queued or the oldest frame has waited the target
            // delay, so a lone frame still plays. The deadline is worked out anew each round
            // because push() may change the delay or flush the queue.
            while (!stop_ && !queue_.empty()) {
                const std::int64_t deadline = queue_.front().arrivalNs + targetDelayUs_ * 1000;
                if (bufferedDurationLocked() >= targetDelayUs_ || clock_() >= deadline) {
                    break;
                }
                const std::size_t before = queue_.size();
                waitUntil(lock, deadline, [&] { return queue_.size() != before; });
            }
            if (stop_) {
                break;
            }
            if (queue_.empty()) {
                continue;
            }
        }
        Entry entry = std::move(queue_.front());
        queue_.pop_front();
        queuedBytes_ -= entry.payload.size();
        const std::uint64_t gen = generation_;
        const std::int64_t frameDur = frameDurationUs_;
        lock.unlock();

        const std::int64_t ts = entry.timestampUs;
        // The first frame of a timeline plays at once and becomes the reference for those after
        // it.
        if (!haveBase || gen != baseGeneration) {
            haveBase = true;
            baseGeneration = gen;
            baseTs = ts;
            baseNs = clock_();
            nextPlayNs = baseNs;
        }
        // With a base stamp of 1000000, a frame stamped 1046000 plays 46 ms after baseNs. Frames
        // without a timestamp, before the base or more than 5 s past it play when the previous
        // frame is due to end.
        std::int64_t playAt = nextPlayNs;
        if (ts >= 0 && baseTs >= 0 && ts >= baseTs && ts - baseTs <= kMaxTimelineJumpUs) {
            playAt = baseNs + (ts - baseTs) * 1000;
        }
        lock.lock();
        waitUntil(lock, playAt, [&] { return generation_ != gen; });
        if (stop_) {
            break;
        }
        // The frame in hand was taken before the flush or trim and belongs to the old timeline, so
        // it is discarded.
        if (generation_ != gen) {
            haveBase = false;
            continue;
        }
        lock.unlock();
        if (clock_() - playAt > kLateLimitNs) {
            haveBase = false;
            std::lock_guard<std::mutex> relock(mutex_);
            ++latePackets_;
            continue;
        }
        const std::uint64_t session = sink->hubSession();
        // The hub has moved on to another session or the sink has none, so playback ends here and
        // push() refuses from now on.
        if (session == 0 || session != media::SourcePcmHub::instance().currentSession()) {
            std::lock_guard<std::mutex> relock(mutex_);
            failed_ = true;
            clearQueueLocked();
            break;
        }
        sink->decode(entry.payload.data(), static_cast<int>(entry.payload.size()), ts);
        {
            std::lock_guard<std::mutex> relock(mutex_);
            ++decodedPackets_;
        }
        // Counted from the planned time, not from the clock, so small wake-up delays do not add
        // up.
        nextPlayNs = playAt + frameDur * 1000;
    }
    sink.reset();
}

}  // namespace receivers
