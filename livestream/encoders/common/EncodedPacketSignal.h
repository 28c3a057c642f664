#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// One wake-up shared by every encoder queue of the live stream.
//
// Each live-stream encoder (the H.264 encoders and the AAC encoder) calls
// notify() after it queued a packet and whenever it stops or fails, beside
// its own queue's condition; the publisher calls it when a stop is asked.
// The publish loop reads count(), looks at both queues without waiting and,
// when nothing moved, sleeps once in waitChange() until any of them (or a
// stop) bumps the count, instead of one timed wait per queue.
//
// Threads: any thread. A process-wide instance; never destroyed while
// encoders or the publisher run.
namespace livestream {

class EncodedPacketSignal {
public:
    static EncodedPacketSignal& instance();

    EncodedPacketSignal() = default;
    EncodedPacketSignal(const EncodedPacketSignal&) = delete;
    EncodedPacketSignal& operator=(const EncodedPacketSignal&) = delete;

    // The number of notify() calls so far.
    std::uint64_t count() const { return count_.load(std::memory_order_acquire); }
    // Bumps the count and wakes every waiter.
    void notify();
    // Waits until the count differs from `seen`, at most `timeoutMs` (0 or
    // less: no wait). True when it differs.
    bool waitChange(std::uint64_t seen, std::int64_t timeoutMs);

private:
    std::mutex mutex_;
    std::condition_variable changed_;  // with mutex_
    std::atomic<std::uint64_t> count_{0};
};

}  // namespace livestream
