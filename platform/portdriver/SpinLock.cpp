#include "platform/portdriver/SpinLock.h"

#include <thread>

namespace platform::portdriver {

Irql SpinLock::acquire() {
    assertIrqlAtMost(Irql::Dispatch, "SpinLock::acquire");
    const Irql old = raiseIrql(Irql::Dispatch);
    acquireAtDpcLevel();
    return old;
}

void SpinLock::release(Irql oldIrql) {
    releaseFromDpcLevel();
    lowerIrql(oldIrql);
}

void SpinLock::acquireAtDpcLevel() {
    if (currentIrql() != Irql::Dispatch) {
        reportIrqlViolation("spin lock acquired at DPC level from below DISPATCH_LEVEL");
    }
    for (int spins = 0;; ++spins) {
        bool expected = false;
        if (locked_.compare_exchange_weak(expected, true, std::memory_order_acquire)) {
            return;
        }
        // A user-space holder can be descheduled; yield instead of burning
        // the core once the wait is no longer short.
        if (spins > 64) {
            std::this_thread::yield();
        }
    }
}

void SpinLock::releaseFromDpcLevel() {
    locked_.store(false, std::memory_order_release);
}

}  // namespace platform::portdriver
