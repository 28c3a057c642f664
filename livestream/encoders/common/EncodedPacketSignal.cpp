#include "livestream/encoders/common/EncodedPacketSignal.h"

#include <chrono>

namespace livestream {

EncodedPacketSignal& EncodedPacketSignal::instance() {
    static EncodedPacketSignal signal;
    return signal;
}

void EncodedPacketSignal::notify() {
    {
        // Under the mutex: a waiter between its check and its sleep cannot
        // miss the change.
        std::lock_guard<std::mutex> lock(mutex_);
        count_.fetch_add(1, std::memory_order_acq_rel);
    }
    changed_.notify_all();
}

bool EncodedPacketSignal::waitChange(std::uint64_t seen, std::int64_t timeoutMs) {
    const auto moved = [&] { return count_.load(std::memory_order_acquire) != seen; };
    if (moved() || timeoutMs <= 0) {
        return moved();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), moved);
}

}  // namespace livestream
