/*
 * Turns a priority level into a nice value and applies it to the calling thread. Changes and
 * restorations both go through applyNice(), where a test can inject a failure, and a refusal goes
 * to logRefusalOnce(). The injected failure, the once-only flag and the log hook are shared by the
 * whole process.
 */
#include "platform/thread/ThreadPriority.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::thread {

namespace {

constexpr int kNiceMin = -20;
constexpr int kNiceMax = 19;

std::atomic<int> injectedFailure{0};
std::atomic<bool> refusalLogged{false};

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

// Read and replaced only under logMutex().
std::function<void(const std::string&)>& logHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

pid_t currentTid() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

const char* levelName(ThreadPriority priority) {
    switch (priority) {
        case ThreadPriority::Lowest:
            return "lowest";
        case ThreadPriority::BelowNormal:
            return "below normal";
        case ThreadPriority::Normal:
            return "normal";
        case ThreadPriority::AboveNormal:
            return "above normal";
        case ThreadPriority::Highest:
            return "highest";
        case ThreadPriority::AudioCritical:
            return "audio critical";
    }
    return "unknown";
}

void logRefusalOnce(const char* who, const char* what, int error) {
    // exchange() tests and sets the flag in one step, so when several threads are refused at once
    // only one of them logs.
    if (refusalLogged.exchange(true)) {
        return;
    }
    const std::string line = std::string("[platform/thread] priority of ") +
                             (who != nullptr ? who : "thread") + " not changed to " + what + ": " +
                             std::strerror(error) + " (further refusals are not logged)";
    // The hook is copied under the lock and called outside it, so it may itself call
    // setPriorityLog() without a deadlock. A replaced hook can therefore still be running after
    // setPriorityLog() returns.
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(logMutex());
        hook = logHook();
    }
    if (hook) {
        hook(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

// Sets the calling thread's nice value; 0 or the errno of the refusal.
int applyNice(int value) {
    if (const int fault = injectedFailure.load(); fault != 0) {
        return fault;
    }
    // On Linux PRIO_PROCESS with a thread id changes that thread alone.
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(currentTid()), value) != 0) {
        return errno != 0 ? errno : EPERM;
    }
    return 0;
}

int readNice(pid_t id) {
    // -1 is a valid nice value, so only errno, cleared beforehand, tells a failure. A failed read
    // counts as 0.
    errno = 0;
    const int value = ::getpriority(PRIO_PROCESS, static_cast<id_t>(id));
    return errno == 0 ? value : 0;
}

}  // namespace

int niceOffset(ThreadPriority priority) {
    switch (priority) {
        case ThreadPriority::Lowest:
            return 10;
        case ThreadPriority::BelowNormal:
            return 5;
        case ThreadPriority::Normal:
            return 0;
        case ThreadPriority::AboveNormal:
            return -5;
        case ThreadPriority::Highest:
            return -10;
        case ThreadPriority::AudioCritical:
            return -15;
    }
    return 0;
}

int currentThreadNice() {
    return readNice(currentTid());
}

// The target is counted from the process's nice value, not the thread's current one, so repeated
// calls do not add up: with a process at 0, BelowNormal twice gives 5 both times. Clamping makes
// Lowest in a process at 12 come out as 19, not 22.
PriorityChange setCurrentThreadPriority(ThreadPriority priority, const char* who) {
    // The process's nice value is the main thread's (its id is the pid).
    const int target = std::clamp(readNice(::getpid()) + niceOffset(priority), kNiceMin, kNiceMax);
    PriorityChange change;
    change.error = applyNice(target);
    change.applied = change.error == 0;
    if (!change.applied) {
        logRefusalOnce(who, levelName(priority), change.error);
    }
    return change;
}

// The initialiser must read the old nice value before the body changes it. `who` is kept as a
// pointer, so its text must outlive the object.
ScopedThreadPriority::ScopedThreadPriority(ThreadPriority priority, const char* who)
    : previousNice_(currentThreadNice()), who_(who) {
    change_ = setCurrentThreadPriority(priority, who);
}

ScopedThreadPriority::~ScopedThreadPriority() {
    if (!change_.applied) {
        return;
    }
    // Undoing a lowering is itself a raise, for example from 5 back to 0, and can be refused. The
    // thread then stays at the lower priority.
    if (const int error = applyNice(previousNice_); error != 0) {
        logRefusalOnce(who_, "its earlier priority", error);
    }
}

void setPriorityLog(std::function<void(const std::string& line)> log) {
    std::lock_guard<std::mutex> lock(logMutex());
    logHook() = std::move(log);
}

// Restoring in ~ScopedThreadPriority() fails with this error too.
void injectPriorityFailure(int error) {
    injectedFailure.store(error);
}

void resetPriorityLogOnceForTesting() {
    refusalLogged.store(false);
}

}  // namespace platform::thread
