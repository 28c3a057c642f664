#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

enum class ProcessError {
    None = 0,
    NotFound,      // no such program, or the process has already gone
    AccessDenied,  // the process belongs to someone we may not signal
    System,
};

// How a wait for a process ended (named apart from the wait result of the
// named events and mutexes, which a caller may use beside it).
enum class ProcessWaitResult {
    Exited = 1,
    Timeout,
    Failed,
};

struct SpawnOptions {
    std::string program;                 // absolute path of the executable
    std::vector<std::string> arguments;  // without the program itself
    std::string workingDirectory;        // empty: the caller's
    // Kill-on-close: the child receives SIGKILL when the thread that spawned
    // it ends, which includes every end of the spawning process (also
    // SIGKILL). Spawn from a thread that lives as long as the child may.
    bool dieWithParent = false;
    // Starts the child in a session of its own (no controlling terminal).
    bool detached = true;
    // When >= 0, the bytes of this open file are run instead of the file at
    // `program` (which then only names the child as its argv[0]), so that
    // nothing can replace a checked program between the check and the start.
    // The descriptor stays owned by the caller; the child inherits it without
    // close-on-exec, as a script's interpreter reads the script through it.
    int executableFd = -1;
};

// A handle on one process: a child this process spawned, or any process of
// this user opened by id. Backed by a pidfd, so a recycled process id never
// makes it act on another process. Destroying the handle leaves the process
// running; a spawned child that has ended is reaped by wait(), or, when its
// handle goes without having seen it end, when it ends.
// Threads: one thread at a time per object; duplicate() for another thread.
class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;

    // `systemError`, when given, receives the errno behind a failure (0 on
    // success), e.g. ENOEXEC for a file that is not a program.
    static Process spawn(const SpawnOptions& options, ProcessError* error = nullptr,
                         int* systemError = nullptr);
    // `systemError` as for spawn(); ESRCH when no such process exists.
    static Process open(pid_t pid, ProcessError* error = nullptr, int* systemError = nullptr);

    bool valid() const { return fd_ >= 0; }
    pid_t pid() const { return pid_; }
    // Waits until the process has ended, at most `timeout` (0: just look).
    ProcessWaitResult wait(std::chrono::milliseconds timeout);
    bool hasExited() { return wait(std::chrono::milliseconds(0)) == ProcessWaitResult::Exited; }
    // Ends the process at once (SIGKILL). True when the signal was sent or the
    // process had already ended.
    bool terminate();
    // Sends a signal; false when it could not be sent.
    bool signal(int signalNumber);
    // The exit status of a spawned child after wait() saw it end: the exit
    // code, or 128 + the signal number when a signal ended it.
    std::optional<int> exitCode() const { return exitCode_; }
    // A second handle on the same process (not a child handle: it cannot
    // reap, but can wait and terminate).
    Process duplicate() const;
    int pidfd() const { return fd_; }

private:
    Process(int fd, pid_t pid, bool child) : fd_(fd), pid_(pid), child_(child) {}
    void reset();

    int fd_ = -1;
    pid_t pid_ = 0;
    bool child_ = false;
    std::optional<int> exitCode_;
};

}  // namespace platform
