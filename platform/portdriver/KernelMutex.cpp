/*
 * Implements a recursive, timed mutex with an owner id and a depth count. mutex_ guards just these
 * two fields and is not kept between wait() and release(), so depth_ == 0 is what marks the kernel
 * mutex as free.
 */
#include "platform/portdriver/KernelMutex.h"

#include <chrono>

#include "platform/portdriver/Irql.h"

namespace platform::portdriver {

bool KernelMutex::wait(int timeoutMs) {
    if (timeoutMs != 0) {
        assertIrqlAtMost(Irql::Apc, "KernelMutex::wait");
    }
    std::unique_lock lock(mutex_);
    const auto self = std::this_thread::get_id();
    // The owner only goes one deeper, so two successful waits need two release() calls before
    // another thread gets in.
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return true;
    }
    auto free = [this] { return depth_ == 0; };
    if (timeoutMs < 0) {
        released_.wait(lock, free);
    } else if (!released_.wait_for(lock, std::chrono::milliseconds(timeoutMs), free)) {
        return false;
    }
    owner_ = self;
    depth_ = 1;
    return true;
}

void KernelMutex::release() {
    std::lock_guard lock(mutex_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) {
        reportIrqlViolation("kernel mutex released by a thread that does not own it");
        return;
    }
    if (--depth_ == 0) {
        owner_ = {};
        released_.notify_one();
    }
}

}  // namespace platform::portdriver
