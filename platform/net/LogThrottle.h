#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

// Lets one log line through per interval and counts the lines held back, so
// a peer that can cause a failure at will (a refused connection, an accept
// that fails for lack of descriptors) cannot flood the log.
//
// Threads: allow() may be called from any thread (one mutex).
namespace platform {

class LogThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `clock` empty: the steady clock.
    explicit LogThrottle(std::chrono::milliseconds interval, Clock clock = {});

    // True when a line may be written now; then `heldBack` (when given)
    // receives the number of lines held back since the last one written.
    bool allow(std::uint64_t* heldBack = nullptr);

private:
    const std::chrono::milliseconds interval_;
    const Clock clock_;
    std::mutex mutex_;
    // Guarded by mutex_:
    bool wrote_ = false;
    std::chrono::steady_clock::time_point last_{};
    std::uint64_t heldBack_ = 0;
};

}  // namespace platform
