#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A high-resolution executive timer (ExAllocateTimer with the
// high-resolution attribute). Its callback runs like a DPC: on the timer's
// own thread, raised to DISPATCH level. A periodic timer keeps a fixed grid
// from its first due time; a late expiry fires once and the grid goes on.
//
// Manual mode (test seam): while enabled no timer runs by itself; a test
// fires every armed timer once with fireArmedTimers(), typically after moving
// a VirtualPerformanceCounter.
//
// Threads: set/cancel from any thread at DISPATCH or below; the destructor
// and cancel(true) wait for a running callback, so they must not be called
// from the callback itself.
namespace platform::portdriver {

class HighResTimer {
public:
    using Callback = void (*)(void* context);

    HighResTimer(Callback callback, void* context);
    ~HighResTimer();  // cancels and waits
    HighResTimer(const HighResTimer&) = delete;
    HighResTimer& operator=(const HighResTimer&) = delete;

    // First expiry after dueUs microseconds, then every periodUs (0: once).
    void set(std::int64_t dueUs, std::int64_t periodUs);
    // True when the timer was armed. waitForCallback: also wait until a
    // running callback returned.
    bool cancel(bool waitForCallback);
    bool armed() const;

    static void setManualMode(bool manual);
    // Manual mode: runs the callback of every armed timer once (at DISPATCH).
    static void fireArmedTimers();
    // KeFlushQueuedDpcs: waits until no timer callback of this process runs
    // (other than on the calling thread).
    static void flushQueuedDpcs();

private:
    void run();
    void invoke();

    const Callback callback_;
    void* const context_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;                         // guarded by mutex_
    bool stopping_ = false;                      // guarded by mutex_
    bool inCallback_ = false;                    // guarded by mutex_
    std::uint64_t armCount_ = 0;                 // guarded by mutex_; bumps on every set/cancel
    std::chrono::steady_clock::time_point due_;  // guarded by mutex_
    std::chrono::microseconds period_{0};        // guarded by mutex_
    std::thread thread_;
};

void delayExecutionMicroseconds(std::int64_t us);  // PASSIVE only (checked)
void stallExecutionMicroseconds(std::int64_t us);  // any level, busy wait

}  // namespace platform::portdriver
