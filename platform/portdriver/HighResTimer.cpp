/*
 * Runs each timer's callback on a thread of its own, or on the caller of fireArmedTimers in manual
 * mode. set and cancel change the state under the timer's mutex, bump its count and signal, so
 * that run drops its current wait and reads the state anew. A process-wide registry lets the
 * static functions reach the live timers; where both locks are held, the registry's is taken
 * first. A flag marks a running callback for those who must wait for it.
 */
#include "platform/portdriver/HighResTimer.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <vector>

#include <pthread.h>

#include "platform/portdriver/Irql.h"
#include "platform/thread/ThreadPriority.h"

namespace platform::portdriver {

namespace {

std::atomic<bool> manualMode{false};

struct Registry {
    std::mutex mutex;  // guards timers
    std::set<HighResTimer*> timers;
};

Registry& registry() {
    // Never deleted, so a timer with static lifetime can still lock it in its destructor.
    static Registry* r = new Registry();  // lives until the process ends
    return *r;
}

}  // namespace

HighResTimer::HighResTimer(Callback callback, void* context)
    : callback_(callback), context_(context) {
    {
        std::lock_guard lock(registry().mutex);
        registry().timers.insert(this);
    }
    // Started last, once the other members are built, since run uses them at once.
    thread_ = std::thread([this] {
        // A timer's callback stands for a deferred procedure call, which
        // runs before any thread: this platform's audio level where the
        // system allows it.
        platform::thread::setCurrentThreadPriority(platform::thread::ThreadPriority::AudioCritical,
                                                   "driver timer");
        run();
    });
}

HighResTimer::~HighResTimer() {
    {
        std::lock_guard lock(registry().mutex);
        registry().timers.erase(this);
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        armed_ = false;
        ++armCount_;
    }
    // Wakes the thread from either wait in run; the join then also waits for a callback it is
    // still running.
    changed_.notify_all();
    thread_.join();
}

void HighResTimer::set(std::int64_t dueUs, std::int64_t periodUs) {
    assertIrqlAtMost(Irql::Dispatch, "HighResTimer::set");
    {
        std::lock_guard lock(mutex_);
        armed_ = true;
        ++armCount_;
        due_ = std::chrono::steady_clock::now() +
               std::chrono::microseconds(std::max<std::int64_t>(dueUs, 0));
        period_ = std::chrono::microseconds(std::max<std::int64_t>(periodUs, 0));
    }
    changed_.notify_all();
}

bool HighResTimer::cancel(bool waitForCallback) {
    std::unique_lock lock(mutex_);
    const bool wasArmed = armed_;
    armed_ = false;
    // The new count breaks off a wait for the due time and, after a callback, tells run not to
    // advance the old schedule.
    ++armCount_;
    changed_.notify_all();
    if (waitForCallback) {
        changed_.wait(lock, [this] { return !inCallback_; });
    }
    return wasArmed;
}

bool HighResTimer::armed() const {
    std::lock_guard lock(mutex_);
    return armed_;
}

void HighResTimer::setManualMode(bool manual) {
    manualMode.store(manual);
    std::lock_guard lock(registry().mutex);
    for (HighResTimer* timer : registry().timers) {
        timer->changed_.notify_all();
    }
}

void HighResTimer::invoke() {
    // Runs with mutex_ released and inCallback_ set by the caller.
    ScopedDispatchLevel dpc;
    callback_(context_);
}

void HighResTimer::fireArmedTimers() {
    // Timers are marked and collected under the locks but invoked with none held, so a callback
    // can call set or cancel(false) on its own timer, which lock mutex_.
    std::vector<HighResTimer*> due;
    {
        std::lock_guard lock(registry().mutex);
        for (HighResTimer* timer : registry().timers) {
            std::lock_guard timerLock(timer->mutex_);
            if (timer->armed_ && !timer->inCallback_) {
                timer->inCallback_ = true;
                due.push_back(timer);
            }
        }
    }
    for (HighResTimer* timer : due) {
        timer->invoke();
        std::lock_guard timerLock(timer->mutex_);
        timer->inCallback_ = false;
        if (timer->period_.count() == 0) {
            timer->armed_ = false;
        }
        timer->changed_.notify_all();
    }
}

void HighResTimer::flushQueuedDpcs() {
    // This also catches a call from a callback, which runs at DISPATCH and would wait here for
    // itself.
    assertIrqlAtMost(Irql::Passive, "flushQueuedDpcs");
    std::lock_guard lock(registry().mutex);
    for (HighResTimer* timer : registry().timers) {
        std::unique_lock timerLock(timer->mutex_);
        timer->changed_.wait(timerLock, [timer] { return !timer->inCallback_; });
    }
}

void HighResTimer::run() {
    pthread_setname_np(pthread_self(), "pd-timer");
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!armed_ || manualMode.load()) {
            changed_.wait(lock);
            continue;
        }
        // Kept to notice a set or cancel during the timed wait or the callback, either of which
        // makes this due time stale.
        const std::uint64_t armCount = armCount_;
        const auto due = due_;
        if (changed_.wait_until(lock, due, [&] { return stopping_ || armCount_ != armCount; })) {
            continue;
        }
        // Manual mode may have begun during the timed wait, whose condition does not look at it.
        if (manualMode.load()) {
            continue;
        }
        // Set before the lock is released, so a cancel(true) that gets the lock next sees the
        // callback and waits.
        inCallback_ = true;
        lock.unlock();
        invoke();
        lock.lock();
        inCallback_ = false;
        changed_.notify_all();
        if (armCount_ != armCount) {
            continue;  // set or cancelled meanwhile
        }
        if (period_.count() == 0) {
            armed_ = false;
            continue;
        }
        // Adding to the old due time, not to the current time, keeps the callback's duration from
        // shifting the grid.
        due_ += period_;
        const auto now = std::chrono::steady_clock::now();
        if (due_ < now) {
            // Fell behind by more than a period: one expiry now, then the grid.
            const auto behind = (now - due_) / period_;
            // With a period of 10 ms, a next due time of 20 and now at 47, behind is 2 and due_
            // becomes 40. That fires at once, and the next expiry is 50.
            due_ += period_ * behind;
        }
    }
}

void delayExecutionMicroseconds(std::int64_t us) {
    assertIrqlAtMost(Irql::Passive, "delayExecution");
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void stallExecutionMicroseconds(std::int64_t us) {
    // Spins without sleeping, so no level check is needed; zero or a negative time returns at
    // once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < end) {
    }
}

}  // namespace platform::portdriver
