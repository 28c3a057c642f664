#pragma once

#include <atomic>

#include "platform/portdriver/Irql.h"

// A kernel spin lock: acquiring raises the thread to DISPATCH (checked: the
// caller must be at DISPATCH or below) and spins; releasing restores the
// level saved at acquisition. Not recursive.
// Threads: any; code under it must not wait, sleep or touch paged memory.
namespace platform::portdriver {

class SpinLock {
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    // Returns the level to hand back to release().
    Irql acquire();
    void release(Irql oldIrql);
    // For callers already at DISPATCH (KeAcquireSpinLockAtDpcLevel).
    void acquireAtDpcLevel();
    void releaseFromDpcLevel();

private:
    std::atomic<bool> locked_{false};
};

class SpinLockGuard {
public:
    explicit SpinLockGuard(SpinLock& lock) : lock_(lock), old_(lock.acquire()) {}
    ~SpinLockGuard() { lock_.release(old_); }
    SpinLockGuard(const SpinLockGuard&) = delete;
    SpinLockGuard& operator=(const SpinLockGuard&) = delete;

private:
    SpinLock& lock_;
    Irql old_;
};

}  // namespace platform::portdriver
