/*
 * Checks the nice values that priority changes produce, their restoration and the logging of
 * refusals. Each change is made on a short-lived thread, so the test runner's own priority stays
 * as it was. The fixture collects log lines through the hook and arms the once-only log anew
 * around each test. Whether raising succeeds depends on the privileges of the run, so the tests
 * accept both outcomes.
 */
#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/thread/ThreadPriority.h"

namespace platform::thread {
namespace {

// Asking by process id gives the main thread's nice value, the base that
// setCurrentThreadPriority() counts from.
int processNice() {
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    return errno == 0 ? value : 0;
}

// Runs `body` on a fresh thread (each test changes only that thread).
template <typename Body>
void onFreshThread(Body body) {
    std::thread worker(body);
    worker.join();
}

class ThreadPriorityTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetPriorityLogOnceForTesting();
        setPriorityLog([this](const std::string& line) { lines_.push_back(line); });
    }
    // The hook captures this fixture, so it must be removed before the fixture is destroyed. The
    // injected failure is process-wide and would otherwise spill into the next test.
    void TearDown() override {
        injectPriorityFailure(0);
        setPriorityLog({});
        resetPriorityLogOnceForTesting();
    }

    // Filled by the hook on the worker thread. It needs no lock, because the test thread reads it
    // only after the join.
    std::vector<std::string> lines_;
};

TEST_F(ThreadPriorityTest, EachLevelSetsItsNiceOffsetOrKeepsThePriority) {
    struct Case {
        ThreadPriority priority;
        int offset;
    };
    const Case cases[] = {
        {ThreadPriority::Lowest, 10},   {ThreadPriority::BelowNormal, 5},
        {ThreadPriority::Normal, 0},    {ThreadPriority::AboveNormal, -5},
        {ThreadPriority::Highest, -10}, {ThreadPriority::AudioCritical, -15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(niceOffset(c.priority), c.offset);
        onFreshThread([&] {
            const int before = currentThreadNice();
            const PriorityChange change = setCurrentThreadPriority(c.priority, "test");
            const int target = std::clamp(processNice() + c.offset, -20, 19);
            // With the process at 0, AudioCritical aims at -15: a privileged run must reach
            // exactly that, any other must stay at its earlier value.
            if (change.applied) {
                EXPECT_EQ(change.error, 0);
                EXPECT_EQ(currentThreadNice(), target) << c.offset;
            } else {
                // Only raising can be refused, and then nothing changed.
                EXPECT_LT(target, before);
                EXPECT_NE(change.error, 0);
                EXPECT_EQ(currentThreadNice(), before);
            }
        });
    }
    // Lowering is always allowed; the process's own threads are untouched.
    EXPECT_EQ(currentThreadNice(), processNice());
}

TEST_F(ThreadPriorityTest, ScopedPriorityRestoresTheEarlierValue) {
    onFreshThread([&] {
        const int before = currentThreadNice();
        {
            ScopedThreadPriority lowered(ThreadPriority::BelowNormal, "scoped");
            // BelowNormal never aims above the process's priority, so this change needs no
            // privilege and must be applied.
            ASSERT_TRUE(lowered.applied());
            EXPECT_EQ(currentThreadNice(), std::clamp(processNice() + 5, -20, 19));
        }
        // Going back up needs the privilege; without it the refusal is only
        // logged.
        if (currentThreadNice() != before) {
            // The lowering succeeded, so the one line can only come from the destructor's refused
            // restoration.
            EXPECT_EQ(lines_.size(), 1u);
        }
    });
}

TEST_F(ThreadPriorityTest, RefusalsKeepThePriorityAndAreLoggedOnce) {
    // The injected error also refuses BelowNormal, a lowering that the system itself would allow.
    injectPriorityFailure(EPERM);
    onFreshThread([&] {
        const int before = currentThreadNice();
        for (ThreadPriority level : {ThreadPriority::AudioCritical, ThreadPriority::BelowNormal}) {
            const PriorityChange change = setCurrentThreadPriority(level, "refused");
            EXPECT_FALSE(change.applied);
            EXPECT_EQ(change.error, EPERM);
            EXPECT_EQ(currentThreadNice(), before);
        }
        ScopedThreadPriority scoped(ThreadPriority::Lowest, "refused");
        // As its change was refused, this object restores nothing when it is destroyed.
        EXPECT_FALSE(scoped.applied());
    });
    // Three changes were refused but only the first is logged, so the line must name
    // AudioCritical, the first level tried.
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NE(lines_[0].find("refused"), std::string::npos) << lines_[0];
    EXPECT_NE(lines_[0].find("audio critical"), std::string::npos) << lines_[0];
}

}  // namespace
}  // namespace platform::thread
