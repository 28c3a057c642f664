/*
 * Measures each call against the last line let through; held-back calls do not move that time, so
 * a steady stream still gets its line per interval.
 */
#include "platform/net/LogThrottle.h"

namespace platform {

LogThrottle::LogThrottle(std::chrono::milliseconds interval, Clock clock)
    : interval_(interval), clock_(std::move(clock)) {
}

bool LogThrottle::allow(std::uint64_t* heldBack) {
    const auto now = clock_ ? clock_() : std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    // wrote_ lets the first call pass whatever the clock reads.
    if (wrote_ && now - last_ < interval_) {
        ++heldBack_;
        return false;
    }
    wrote_ = true;
    last_ = now;
    if (heldBack != nullptr) {
        *heldBack = heldBack_;
    }
    heldBack_ = 0;
    return true;
}

}  // namespace platform
