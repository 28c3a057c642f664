/*
 * Models an event as a flag under a mutex with a condition variable; the event's kind decides
 * whether a successful wait leaves the flag set.
 */
#include "platform/portdriver/KernelEvent.h"

#include <chrono>

#include "platform/portdriver/Irql.h"

namespace platform::portdriver {

void KernelEvent::set() {
    assertIrqlAtMost(Irql::Dispatch, "KernelEvent::set");
    std::lock_guard lock(mutex_);
    set_ = true;
    if (kind_ == Kind::Notification) {
        changed_.notify_all();
    } else {
        changed_.notify_one();
    }
}

void KernelEvent::clear() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool KernelEvent::isSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

bool KernelEvent::wait(int timeoutMs) {
    // A zero timeout only polls the flag, so it is allowed at DISPATCH too.
    if (timeoutMs != 0) {
        assertIrqlAtMost(Irql::Apc, "KernelEvent::wait");
    }
    std::unique_lock lock(mutex_);
    auto isSet = [this] { return set_; };
    if (timeoutMs < 0) {
        changed_.wait(lock, isSet);
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet)) {
        return false;
    }
    // Cleared under the same lock that saw it set, so one set releases only one waiter.
    if (kind_ == Kind::Synchronization) {
        set_ = false;
    }
    return true;
}

}  // namespace platform::portdriver
