#pragma once

#include <chrono>
#include <cstdint>

// The clock of the live-stream schedules (frame times of the video sources,
// the Android Wi-Fi encoder's ticks, the audio capture's 10 ms blocks):
// the steady clock in nanoseconds, plus an offset that only tests move, so
// that a test can make a schedule find itself late without waiting.
//
// Threads: any.
namespace livestream {

inline constexpr std::int64_t kFramePeriodNs = 33'333'333;

// Steady-clock time in nanoseconds, plus the test offset.
std::int64_t clockNowNs();

// The steady-clock time point at which clockNowNs() reaches `ns`; far
// deadlines saturate instead of overflowing.
std::chrono::steady_clock::time_point steadyTimeAt(std::int64_t ns);

// A steady-clock deadline `timeoutMs` from now, saturated at the largest
// value; 0 or less is now.
std::chrono::steady_clock::time_point deadlineAfterMs(std::int64_t timeoutMs);

// Test seam: moves clockNowNs() forward by `ns` (the steady clock itself is
// untouched).
void advanceClockForTesting(std::int64_t ns);

}  // namespace livestream
