#pragma once

#include <functional>
#include <string>

// Scheduling priority of the calling thread, in the system's terms.
//
// The levels stand in for the thread priorities and multimedia scheduler
// classes the program relies on (below-normal encoders, "Pro Audio" capture).
// On this platform a level is a nice value relative to the process's own:
// Lowest +10, BelowNormal +5, Normal 0, AboveNormal -5, Highest -10 and
// AudioCritical -15, clamped to the system's range -20..19 and applied to the
// calling thread only (Linux threads carry their own nice value).
//
// Raising a thread above the process's nice value needs the privilege to do
// so (CAP_SYS_NICE or an RLIMIT_NICE allowance). A refusal is never a
// failure of the caller: the thread keeps running at the priority it had, and
// the first refusal in the process is logged once through the log hook.
//
// Threads: every function may be called from any thread and acts on the
// calling thread only. The log hook and the fault seam are process-wide.
namespace platform::thread {

enum class ThreadPriority {
    Lowest = 1,
    BelowNormal,
    Normal,
    AboveNormal,
    Highest,
    AudioCritical,  // a real-time audio thread (capture, mixing)
};

// The nice offset of a level from the process's nice value.
int niceOffset(ThreadPriority priority);

// Outcome of a priority change. `applied` false means the thread kept its
// priority; `error` is the errno value of the refusal (0 when applied).
struct PriorityChange {
    bool applied = false;
    int error = 0;
};

// Sets the calling thread's priority to `priority`; `who` names the thread
// in the one log line of a refusal (e.g. "aac-encode").
PriorityChange setCurrentThreadPriority(ThreadPriority priority, const char* who);

// The calling thread's nice value now.
int currentThreadNice();

// Gives the calling thread a priority for the lifetime of the object and
// restores the nice value it had when the object was made, when the change
// was applied. Made and destroyed on the same thread.
class ScopedThreadPriority {
public:
    ScopedThreadPriority(ThreadPriority priority, const char* who);
    ~ScopedThreadPriority();
    ScopedThreadPriority(const ScopedThreadPriority&) = delete;
    ScopedThreadPriority& operator=(const ScopedThreadPriority&) = delete;
    ScopedThreadPriority(ScopedThreadPriority&&) = delete;
    ScopedThreadPriority& operator=(ScopedThreadPriority&&) = delete;

    bool applied() const { return change_.applied; }

private:
    PriorityChange change_;
    int previousNice_ = 0;
    const char* who_;
};

// Where the one line about a refused change goes; an empty function restores
// the default (a line on standard error). The line names the thread, the
// level and the system's reason.
void setPriorityLog(std::function<void(const std::string& line)> log);

// Test seams: every change fails with `error` (0: no failure) without asking
// the system; and the once-only log is armed again.
void injectPriorityFailure(int error);
void resetPriorityLogOnceForTesting();

}  // namespace platform::thread
