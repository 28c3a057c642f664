/*
 * Runs the schedule clock as the steady clock plus one shared atomic offset. clockNowNs adds the
 * offset and steadyTimeAt takes it off again, so a schedule time becomes a moment that a thread
 * can really wait for. deadlineAfterMs leaves the offset out, so timeouts last real time.
 */
#include "livestream/encoders/common/EncoderClock.h"

#include <atomic>
#include <limits>

namespace livestream {

namespace {

std::atomic<std::int64_t> clockOffsetNs{0};

std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::int64_t clockNowNs() {
    return steadyNs() + clockOffsetNs.load(std::memory_order_relaxed);
}

std::chrono::steady_clock::time_point steadyTimeAt(std::int64_t ns) {
    using std::chrono::steady_clock;
    const std::int64_t offset = clockOffsetNs.load(std::memory_order_relaxed);
    // A negative offset makes the subtraction below grow the value; with an offset of -5, an ns
    // above the maximum minus 5 would overflow.
    if (ns > 0 && offset < 0 && ns > std::numeric_limits<std::int64_t>::max() + offset) {
        return steady_clock::time_point::max();
    }
    const std::int64_t steady = ns - offset;
    return steady_clock::time_point(
        std::chrono::duration_cast<steady_clock::duration>(std::chrono::nanoseconds(steady)));
}

std::chrono::steady_clock::time_point deadlineAfterMs(std::int64_t timeoutMs) {
    using std::chrono::steady_clock;
    const auto now = steady_clock::now();
    if (timeoutMs <= 0) {
        return now;
    }
    const std::int64_t nowNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // Dividing the remaining room by the nanoseconds in a millisecond avoids a multiplication that
    // could itself overflow.
    if (timeoutMs > (kMax - nowNs) / 1'000'000) {
        return steady_clock::time_point::max();
    }
    return now + std::chrono::milliseconds(timeoutMs);
}

void advanceClockForTesting(std::int64_t ns) {
    clockOffsetNs.fetch_add(ns, std::memory_order_relaxed);
}

}  // namespace livestream
