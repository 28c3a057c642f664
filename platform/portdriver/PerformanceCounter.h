#pragma once

#include <cstdint>

// The high-resolution performance counter (KeQueryPerformanceCounter). By
// default it counts nanoseconds of the monotonic clock (frequency 10^9), the
// same counter that the shared audio section's time stamps use. Tests install
// a virtual counter and move it by hand, so time arithmetic can be checked
// step by step.
// Threads: any; callable at any level.
namespace platform::portdriver {

struct PerformanceCounterValue {
    std::int64_t counter = 0;
    std::int64_t frequency = 0;
};

PerformanceCounterValue queryPerformanceCounter();
std::int64_t performanceCounterNow();

// A counter that only moves when told (for tests and benchmarks). While one is
// installed every query returns its value.
class VirtualPerformanceCounter {
public:
    explicit VirtualPerformanceCounter(std::int64_t frequency = 10000000, std::int64_t start = 1);
    ~VirtualPerformanceCounter();  // uninstalls
    VirtualPerformanceCounter(const VirtualPerformanceCounter&) = delete;
    VirtualPerformanceCounter& operator=(const VirtualPerformanceCounter&) = delete;

    void advance(std::int64_t ticks);
    void advanceMicroseconds(std::int64_t us);
    void set(std::int64_t counter);
    std::int64_t frequency() const { return frequency_; }
    std::int64_t now() const;

private:
    std::int64_t frequency_;
};

}  // namespace platform::portdriver
