/*
 * Exercises named events and mutexes between threads and between processes made with fork(). A
 * child opens the objects by name and reports through its exit status, which the parent reads with
 * waitChild(). Events put the steps in order, so that a test knows when a child is ready or an
 * owner has the mutex. The mutex tests let owners end without unlocking and check what the next
 * lock() returns.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/sync/NamedEvent.h"
#include "platform/sync/NamedMutex.h"

namespace {

using platform::NamedEvent;
using platform::NamedMutex;
using platform::WaitResult;

// The process id keeps simultaneous runs apart. Build the name before fork(): in the child
// getpid() differs and would give another name.
std::string uniqueName(const char* tag) {
    return "Global\\ozra_sync_" + std::string(tag) + "_" + std::to_string(getpid());
}

// Folds both ways of ending into one number. A child killed by signal 9 gives 128 + 9 = 137, so a
// crash cannot pass for the 0 of success.
int waitChild(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(NamedEvent, SetInOneProcessWakesWaiterInAnother) {
    const std::string name = uniqueName("wake");
    const std::string ready = uniqueName("ready");
    auto event = NamedEvent::createOrOpen(name, true, false);
    auto readyEvent = NamedEvent::createOrOpen(ready, true, false);
    ASSERT_NE(event.event, nullptr);
    ASSERT_TRUE(event.created);

    const pid_t pid = fork();
    if (pid == 0) {
        auto child = NamedEvent::openExisting(name);
        auto childReady = NamedEvent::openExisting(ready);
        if (!child.event || !childReady.event) {
            // _exit() skips destructors and exit handlers, so the child does not run those it
            // inherited from the test program.
            _exit(1);
        }
        // The parent may call set() before the child reaches its wait. Nothing is lost, because a
        // manual-reset event stays set.
        childReady.event->set();
        _exit(child.event->wait(10000) == WaitResult::Signaled ? 0 : 2);
    }
    ASSERT_EQ(readyEvent.event->wait(10000), WaitResult::Signaled);
    ASSERT_TRUE(event.event->set());
    EXPECT_EQ(waitChild(pid), 0);
    // Manual reset: stays set until reset.
    EXPECT_TRUE(event.event->isSet());
    EXPECT_EQ(event.event->wait(0), WaitResult::Signaled);
    event.event->reset();
    EXPECT_EQ(event.event->wait(0), WaitResult::Timeout);
}

TEST(NamedEvent, AutoResetReleasesOneWaiterPerSet) {
    auto event = NamedEvent::createOrOpen(uniqueName("auto"), false, false);
    ASSERT_NE(event.event, nullptr);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (event.event->wait(10000) == WaitResult::Signaled) {
                ++woken;
            }
        });
    }
    // The next set() comes only after the previous signal was consumed. The event's state is just
    // set or clear, so two calls in a row could merge into one signal and leave a waiter asleep.
    for (int i = 0; i < 3; ++i) {
        event.event->set();
        // Wait (bounded) until one more waiter has consumed the signal.
        for (int spin = 0; spin < 10000 && woken.load() < i + 1; ++spin) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(woken.load(), i + 1);
    }
    for (auto& t : waiters) {
        t.join();
    }
    // Three signals met three waiters, so none may be left over.
    EXPECT_FALSE(event.event->isSet());
}

TEST(NamedEvent, InitialStateAndTimeout) {
    auto set = NamedEvent::createOrOpen(uniqueName("init"), false, true);
    ASSERT_NE(set.event, nullptr);
    // The first wait consumes the initial signal of this auto-reset event, which is why the second
    // one runs into its 20 ms limit.
    EXPECT_EQ(set.event->wait(0), WaitResult::Signaled);
    EXPECT_EQ(set.event->wait(20), WaitResult::Timeout);
    EXPECT_EQ(NamedEvent::openExisting(uniqueName("none")).event, nullptr);
}

TEST(NamedMutex, ExcludesAcrossProcessesAndReportsAbandonment) {
    const std::string name = uniqueName("mutex");
    auto mutex = NamedMutex::createOrOpen(name);
    ASSERT_NE(mutex.mutex, nullptr);

    // The child takes the mutex and dies holding it.
    const pid_t pid = fork();
    if (pid == 0) {
        auto child = NamedMutex::openExisting(name);
        if (!child.mutex || child.mutex->lock(1000) != WaitResult::Signaled) {
            _exit(1);
        }
        _exit(0);
    }
    // Once the child is reaped its thread id is gone, though the mutex word still names it. lock()
    // then gets ESRCH, takes the word over and finds `held` still 1, hence Abandoned.
    ASSERT_EQ(waitChild(pid), 0);
    EXPECT_EQ(mutex.mutex->lock(5000), WaitResult::Abandoned);

    // While we own it another process times out, and cannot unlock it.
    const pid_t second = fork();
    if (second == 0) {
        auto child = NamedMutex::openExisting(name);
        // The 50 ms attempt sleeps until its deadline, while 0 uses a deadline that is due at
        // once. unlock() refuses because the word holds the parent's thread id, not the child's.
        const bool refused = child.mutex && child.mutex->lock(50) == WaitResult::Timeout &&
                             child.mutex->lock(0) == WaitResult::Timeout && !child.mutex->unlock();
        _exit(refused ? 0 : 1);
    }
    EXPECT_EQ(waitChild(second), 0);
    EXPECT_TRUE(mutex.mutex->unlock());
    // The first unlock() left the word at 0, which matches no thread id, so a second one is
    // refused.
    EXPECT_FALSE(mutex.mutex->unlock());
    // A proper unlock() cleared `held`, so the abandonment is not reported again.
    EXPECT_EQ(mutex.mutex->lock(1000), WaitResult::Signaled);
    EXPECT_TRUE(mutex.mutex->unlock());
}

// An owner that ends holding the mutex, while another thread already waits
// for it or before anyone does: the next owner is told either way.
TEST(NamedMutex, OwnerThatEndsHoldingItIsReported) {
    // The rows cover both kinds of owner with both orders of waiting. `name` also goes into the
    // names of the shared objects, so the rows do not share state.
    struct Case {
        const char* name;
        bool ownerIsProcess;
        bool waiterFirst;
    };
    const Case cases[] = {{"process_waited_for", true, true},
                          {"process_not_waited_for", true, false},
                          {"thread_waited_for", false, true},
                          {"thread_not_waited_for", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = uniqueName(c.name);
        const std::string goName = uniqueName((std::string(c.name) + "_go").c_str());
        auto mutex = NamedMutex::createOrOpen(name);
        auto go = NamedEvent::createOrOpen(goName, true, false);
        auto held = NamedEvent::createOrOpen(goName + "_held", true, false);
        ASSERT_NE(mutex.mutex, nullptr);
        ASSERT_NE(go.event, nullptr);
        ASSERT_NE(held.event, nullptr);
        // The owner takes the mutex, says so, and ends on "go" without
        // unlocking.
        auto own = [&] {
            // The owner opens its own objects, in the child process or in the owner thread.
            // Closing them on return does not unlock: NamedMutex has no destructor of its own, and
            // the test's `mutex` keeps the section alive with the owner's id in it.
            auto owner = NamedMutex::openExisting(name);
            auto ownerGo = NamedEvent::openExisting(goName);
            auto ownerHeld = NamedEvent::openExisting(goName + "_held");
            if (!owner.mutex || !ownerGo.event || !ownerHeld.event ||
                owner.mutex->lock(5000) != WaitResult::Signaled) {
                return false;
            }
            ownerHeld.event->set();
            return ownerGo.event->wait(20000) == WaitResult::Signaled;
        };
        pid_t child = -1;
        std::thread ownerThread;
        if (c.ownerIsProcess) {
            child = fork();
            if (child == 0) {
                _exit(own() ? 0 : 1);
            }
        } else {
            ownerThread = std::thread([&] { EXPECT_TRUE(own()); });
        }
        // No waiter may start before the owner has the mutex, or it could get a free one and
        // report Signaled.
        ASSERT_EQ(held.event->wait(20000), WaitResult::Signaled);
        // No WaitResult has the value -1, so a result that was never stored fails the check.
        std::atomic<int> result{-1};
        std::thread waiter;
        auto waitForIt = [&] { result = static_cast<int>(mutex.mutex->lock(20000)); };
        // With a waiter queued, the kernel hands the word over when the owner dies and
        // futexLockPi() returns 0. Without one, the later lock() meets a dead owner's id and has
        // to take the word over itself. In both cases `held` is what reveals the abandonment.
        if (c.waiterFirst) {
            waiter = std::thread(waitForIt);
        }
        go.event->set();
        if (c.ownerIsProcess) {
            EXPECT_EQ(waitChild(child), 0);
        } else {
            ownerThread.join();
        }
        if (!c.waiterFirst) {
            waiter = std::thread(waitForIt);
        }
        waiter.join();
        EXPECT_EQ(result.load(), static_cast<int>(WaitResult::Abandoned));
        // The waiter thread ended holding it too.
        EXPECT_EQ(mutex.mutex->lock(5000), WaitResult::Abandoned);
        // This thread now owns the mutex and releases it properly, so the lock after it must be
        // Signaled again.
        EXPECT_TRUE(mutex.mutex->unlock());
        EXPECT_EQ(mutex.mutex->lock(5000), WaitResult::Signaled);
        EXPECT_TRUE(mutex.mutex->unlock());
    }
}

}  // namespace
