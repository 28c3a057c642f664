/*
 * Tests a LogThrottle on a clock the test moves by hand, so no step waits for real time.
 */
#include <chrono>
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/net/LogThrottle.h"

namespace {

using namespace std::chrono_literals;

TEST(LogThrottleTest, OneLinePerIntervalWithTheCountHeldBack) {
    std::chrono::steady_clock::time_point now{};
    platform::LogThrottle throttle(1000ms, [&now] { return now; });
    struct Step {
        std::chrono::milliseconds advance;
        bool allowed;
        std::uint64_t heldBack;  // checked when allowed
    };
    // The times add up to 0, 10, 510, 999, 1000, 1999, 6999 and 7999 ms. The line at 1000 reports
    // the three refused before it; the one at 6999 starts a new interval, so 7999 is just late
    // enough.
    const Step steps[] = {{0ms, true, 0}, {10ms, false, 0},  {500ms, false, 0}, {489ms, false, 0},
                          {1ms, true, 3}, {999ms, false, 0}, {5000ms, true, 1}, {1000ms, true, 0}};
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        now += step.advance;
        std::uint64_t heldBack = 99;
        EXPECT_EQ(throttle.allow(&heldBack), step.allowed);
        if (step.allowed) {
            EXPECT_EQ(heldBack, step.heldBack);
        }
    }
}

}  // namespace
