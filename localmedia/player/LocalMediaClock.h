#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

// The playback clocks of the local player.
//
// A clock holds a position in seconds that advances with the monotonic clock
// from the moment it was last set, unless it is paused. It belongs to one
// packet queue: every position is set together with the packet serial it
// belongs to, and the clock reads NaN while that serial differs from the
// queue's current serial (after a seek flushed the queue, until the first
// sound or picture of the new serial sets it again).
//
// Times are seconds of FFmpeg's monotonic clock (av_gettime_relative).
//
// Threads: any thread; each operation takes the clock's own mutex for a few
// loads and stores and never blocks otherwise.
namespace localmedia {

// Seconds and microseconds of the monotonic clock the player uses.
double nowSeconds();
std::int64_t nowMicroseconds();

class LocalMediaClock {
public:
    LocalMediaClock() = default;
    LocalMediaClock(const LocalMediaClock&) = delete;
    LocalMediaClock& operator=(const LocalMediaClock&) = delete;
    LocalMediaClock(LocalMediaClock&&) = delete;
    LocalMediaClock& operator=(LocalMediaClock&&) = delete;
    ~LocalMediaClock() = default;

    // Binds the clock to its queue's serial (null: the clock always reads
    // NaN) and clears it: position unknown, serial -1, not paused.
    void init(const std::atomic<int>* queueSerial);

    // The current position; NaN when unknown or stale.
    double get() const;
    void setAt(double pts, int serial, double time);
    void set(double pts, int serial);

    bool paused() const { return paused_.load(); }
    void setPaused(bool paused) { paused_.store(paused); }
    int serial() const;
    double lastUpdated() const;

private:
    mutable std::mutex mutex_;
    // Guarded by mutex_:
    double pts_ = 0.0;
    double ptsDrift_ = 0.0;
    double lastUpdated_ = 0.0;
    int serial_ = -1;
    // Immutable after init():
    const std::atomic<int>* queueSerial_ = nullptr;
    std::atomic<bool> paused_{false};
};

}  // namespace localmedia
