/*
 * Answers counter queries from the steady clock, or from process-wide virtual values while a
 * VirtualPerformanceCounter is installed. Its instances share those values, so only one may exist
 * at a time.
 */
#include "platform/portdriver/PerformanceCounter.h"

#include <atomic>
#include <chrono>

namespace platform::portdriver {

namespace {

std::atomic<bool> virtualInstalled{false};
std::atomic<std::int64_t> virtualCounter{0};
std::atomic<std::int64_t> virtualFrequency{0};

}  // namespace

PerformanceCounterValue queryPerformanceCounter() {
    if (virtualInstalled.load(std::memory_order_acquire)) {
        return {virtualCounter.load(), virtualFrequency.load()};
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return {std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(), 1000000000};
}

std::int64_t performanceCounterNow() {
    return queryPerformanceCounter().counter;
}

VirtualPerformanceCounter::VirtualPerformanceCounter(std::int64_t frequency, std::int64_t start)
    : frequency_(frequency) {
    // The flag is stored last, with release order, so a query that sees it set also sees the start
    // value and frequency.
    virtualCounter.store(start);
    virtualFrequency.store(frequency);
    virtualInstalled.store(true, std::memory_order_release);
}

VirtualPerformanceCounter::~VirtualPerformanceCounter() {
    virtualInstalled.store(false, std::memory_order_release);
}

void VirtualPerformanceCounter::advance(std::int64_t ticks) {
    virtualCounter.fetch_add(ticks);
}

// Multiplies before dividing to keep precision: 1500 us at 10000000 Hz are 15000 ticks. A
// remaining fraction of a tick is dropped, so many small steps can fall behind one large step.
void VirtualPerformanceCounter::advanceMicroseconds(std::int64_t us) {
    advance(us * frequency_ / 1000000);
}

void VirtualPerformanceCounter::set(std::int64_t counter) {
    virtualCounter.store(counter);
}

std::int64_t VirtualPerformanceCounter::now() const {
    return virtualCounter.load();
}

}  // namespace platform::portdriver
