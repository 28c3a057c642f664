#pragma once

#include <condition_variable>
#include <mutex>

// A kernel event inside one driver image: notification events stay set until
// cleared; synchronization events release one waiter and clear themselves.
// set() and clear() are allowed up to DISPATCH; wait() with a time-out other
// than 0 only at PASSIVE/APC (checked).
//
// Threads: owns none; every method may be called from any thread.
namespace platform::portdriver {

class KernelEvent {
public:
    enum class Kind { Notification, Synchronization };
    explicit KernelEvent(Kind kind = Kind::Notification, bool initiallySet = false)
        : kind_(kind), set_(initiallySet) {}
    KernelEvent(const KernelEvent&) = delete;
    KernelEvent& operator=(const KernelEvent&) = delete;

    void set();
    void clear();
    bool isSet() const;
    // timeoutMs < 0: without limit. True when the event was (or became) set.
    bool wait(int timeoutMs);

private:
    const Kind kind_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool set_;  // guarded by mutex_
};

}  // namespace platform::portdriver
