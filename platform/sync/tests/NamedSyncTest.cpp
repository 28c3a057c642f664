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

std::string uniqueName(const char* tag) {
    return "Global\\ozra_sync_" + std::string(tag) + "_" + std::to_string(getpid());
}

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
            _exit(1);
        }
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
    EXPECT_FALSE(event.event->isSet());
}

TEST(NamedEvent, InitialStateAndTimeout) {
    auto set = NamedEvent::createOrOpen(uniqueName("init"), false, true);
    ASSERT_NE(set.event, nullptr);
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
    ASSERT_EQ(waitChild(pid), 0);
    EXPECT_EQ(mutex.mutex->lock(5000), WaitResult::Abandoned);

    // While we own it another process times out.
    const pid_t second = fork();
    if (second == 0) {
        auto child = NamedMutex::openExisting(name);
        _exit(child.mutex && child.mutex->lock(50) == WaitResult::Timeout ? 0 : 1);
    }
    EXPECT_EQ(waitChild(second), 0);
    EXPECT_TRUE(mutex.mutex->unlock());
    EXPECT_EQ(mutex.mutex->lock(1000), WaitResult::Signaled);
    EXPECT_TRUE(mutex.mutex->unlock());
}

}  // namespace
