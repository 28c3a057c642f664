#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// The time base of the mixer's 10 ms grid, in 100 ns units, and the sleep
// between ticks. SteadyMixerClock is the monotonic clock; ManualMixerClock
// moves only when a test advances it, so grid decisions (late blocks, bursts
// after a stall) can be checked deterministically.
//
// Threads: now100ns() from any thread; sleepUntil() from the mixer thread;
// wake() from the thread that stops the mixer.
namespace vmic {

class MixerClock {
public:
    virtual ~MixerClock() = default;
    virtual std::uint64_t now100ns() = 0;
    // Returns once now100ns() >= deadline, or early after wake().
    virtual void sleepUntil(std::uint64_t deadline100ns) = 0;
    // Ends the current (or next) sleepUntil at once.
    virtual void wake() = 0;
};

class SteadyMixerClock : public MixerClock {
public:
    std::uint64_t now100ns() override;
    void sleepUntil(std::uint64_t deadline100ns) override;
    void wake() override;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;  // guarded by mutex_
};

class ManualMixerClock : public MixerClock {
public:
    explicit ManualMixerClock(std::uint64_t start100ns = 10000000) : now_(start100ns) {}
    std::uint64_t now100ns() override;
    void sleepUntil(std::uint64_t deadline100ns) override;
    void wake() override;

    void advance(std::uint64_t delta100ns);
    void advanceMs(std::uint64_t ms) { advance(ms * 10000); }
    // Number of sleepUntil calls that have started so far.
    std::uint64_t sleeps();
    // After the next `reads` calls of now100ns(), time jumps by `delta100ns`
    // (a stall in the middle of a tick).
    void jumpAfterReads(int reads, std::uint64_t delta100ns);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    // Guarded by mutex_:
    std::uint64_t now_;
    bool woken_ = false;
    std::uint64_t sleeps_ = 0;
    int readsBeforeJump_ = 0;
    std::uint64_t jump_ = 0;
};

}  // namespace vmic
