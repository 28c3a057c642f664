/*
 * Tells the time in 100 ns units and holds a caller until a deadline, either on the steady clock
 * or on a counter moved by hand. In both clocks a wake sets a flag under the mutex before it
 * notifies, so a wake that arrives before the sleep is kept. The next sleep then returns at once
 * and clears the flag, which makes each flag good for one sleep.
 */
#include "vmic/engine/MixerClock.h"

#include <chrono>

namespace vmic {

std::uint64_t SteadyMixerClock::now100ns() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count() /
                                      100);
}

void SteadyMixerClock::sleepUntil(std::uint64_t deadline100ns) {
    const auto deadline = std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::nanoseconds(deadline100ns * 100)));
    std::unique_lock lock(mutex_);
    cv_.wait_until(lock, deadline, [&] { return woken_; });
    woken_ = false;
}

void SteadyMixerClock::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_all();
}

std::uint64_t ManualMixerClock::now100ns() {
    std::lock_guard lock(mutex_);
    const std::uint64_t value = now_;
    // The read that brings the count to zero still returns the old time. After jumpAfterReads(2,
    // d), the third read is the first to include d.
    if (readsBeforeJump_ > 0 && --readsBeforeJump_ == 0) {
        now_ += jump_;
    }
    return value;
}

void ManualMixerClock::jumpAfterReads(int reads, std::uint64_t delta100ns) {
    std::lock_guard lock(mutex_);
    readsBeforeJump_ = reads;
    jump_ = delta100ns;
}

void ManualMixerClock::sleepUntil(std::uint64_t deadline100ns) {
    std::unique_lock lock(mutex_);
    ++sleeps_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return woken_ || now_ >= deadline100ns; });
    woken_ = false;
}

void ManualMixerClock::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_all();
}

void ManualMixerClock::advance(std::uint64_t delta100ns) {
    {
        std::lock_guard lock(mutex_);
        now_ += delta100ns;
    }
    cv_.notify_all();
}

std::uint64_t ManualMixerClock::sleeps() {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

}  // namespace vmic
