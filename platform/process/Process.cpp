/*
 * Starts or opens processes and keeps each behind a pidfd, through which waiting, signalling and
 * reaping go. spawn picks posixSpawn or forkAndExec, then turns the id into a descriptor; open
 * does only the latter. Whether a handle may reap depends on child_, and exitCode_ records that it
 * has done so. reset, run by the destructor and by move assignment, uses both to decide whether
 * the descriptor is closed or handed to reapWhenEnded.
 */
#include "platform/process/Process.h"

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process/PidFd.h"

// Both ways of starting a program pass this environment on to the child unchanged.
extern char** environ;

namespace platform {
namespace {

// Folds errno into the coarse error; what is not listed, such as ENOEXEC, becomes System, and the
// exact number reaches the caller through systemError.
ProcessError fromErrno(int e) {
    switch (e) {
        case ENOENT:
        case ESRCH:
        case ENOTDIR:
            return ProcessError::NotFound;
        case EACCES:
        case EPERM:
            return ProcessError::AccessDenied;
        default:
            return ProcessError::System;
    }
}

// fork + exec, for what posix_spawn cannot do: ask for SIGKILL when the
// parent ends (PR_SET_PDEATHSIG) and run an open file (execveat). Only
// async-signal-safe calls run in the child; an exec failure is reported
// through a close-on-exec pipe.
pid_t forkAndExec(const SpawnOptions& options, char* const* argv, int* childErrno) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        *childErrno = errno;
        return -1;
    }
    // Taken before the fork, so that the child has an id to compare its parent with.
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        *childErrno = errno;
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        close(report[0]);
        int err = 0;
        // The first step that fails ends the chain and its errno is reported. The parent check
        // must follow prctl: a parent that ended before the request took hold would never trigger
        // the signal, and getppid then no longer returns its id.
        if (options.dieWithParent && prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
            err = errno;
        } else if (options.dieWithParent && getppid() != parent) {
            _exit(127);  // the parent is already gone
        } else if (options.executableFd >= 0 && fcntl(options.executableFd, F_SETFD, 0) != 0) {
            err = errno;
        } else if (options.detached && setsid() < 0) {
            err = errno;
        } else if (!options.workingDirectory.empty() &&
                   chdir(options.workingDirectory.c_str()) != 0) {
            err = errno;
        } else {
            // The signal mask survives exec, so signals blocked in the spawning thread would stay
            // blocked in the new program.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            if (options.executableFd >= 0) {
                // The empty path with AT_EMPTY_PATH runs the descriptor itself. Like execve, it
                // returns only on failure, so errno is read without a test.
                syscall(SYS_execveat, options.executableFd, "", argv, environ, AT_EMPTY_PATH);
            } else {
                execve(options.program.c_str(), argv, environ);
            }
            err = errno;
        }
        [[maybe_unused]] ssize_t n = write(report[1], &err, sizeof(err));
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        _exit(127);
    }
    // Must precede the read: while the parent holds a write end, the pipe never reaches its end
    // and the read would block after a successful exec.
    close(report[1]);
    int err = 0;
    ssize_t n;
    do {
        n = read(report[0], &err, sizeof(err));
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    // A whole int means the child failed before or in exec, so it is reaped here. A successful
    // exec closes the pipe unwritten and read returns 0.
    if (n == static_cast<ssize_t>(sizeof(err))) {
        waitpid(pid, nullptr, 0);
        *childErrno = err;
        return -1;
    }
    return pid;
}

// The route for plain starts. posix_spawn returns its error number instead of setting errno, so
// `rc` is what gets passed on.
pid_t posixSpawn(const SpawnOptions& options, char* const* argv, int* childErrno) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    if (!options.workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    }
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // The mask set above takes effect only with this flag.
    short flags = POSIX_SPAWN_SETSIGMASK;
    if (options.detached) {
        flags |= POSIX_SPAWN_SETSID;
    }
    posix_spawnattr_setflags(&attr, flags);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, options.program.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        *childErrno = rc;
        return -1;
    }
    return pid;
}

// Reaps the ended child behind `fd` now, or once it ends (on a thread of
// its own, as the handle's owner no longer waits), then closes `fd`. Without
// this, a child whose handle is dropped stays a zombie until this process
// ends.
void reapWhenEnded(int fd) {
    // Has to start zeroed: with WNOHANG, waitid also returns 0 for a child that still runs, and
    // only si_pid 0 tells that case apart.
    siginfo_t info{};
    const int rc =
        waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(fd), &info, WEXITED | WNOHANG);
    if (rc != 0 || info.si_pid != 0) {
        close(fd);  // reaped now, or by someone else already
        return;
    }
    try {
        // The thread holds its own copy of the descriptor number and becomes its owner, so the
        // caller must not close it.
        std::thread([fd] {
            siginfo_t ended{};
            while (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(fd), &ended, WEXITED) !=
                       0 &&
                   errno == EINTR) {
            }
            close(fd);
        }).detach();
    } catch (const std::system_error&) {
        close(fd);  // no thread to spare: the child is left to this process's end
    }
}

}  // namespace

Process::~Process() {
    reset();
}

// The source is left as an empty handle, so its destructor neither closes the descriptor nor reaps
// the child. exitCode_ needs the exchange too, since a moved-from optional still holds a value.
Process::Process(Process&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      pid_(std::exchange(other.pid_, 0)),
      child_(std::exchange(other.child_, false)),
      exitCode_(std::exchange(other.exitCode_, std::nullopt)) {
}

Process& Process::operator=(Process&& other) noexcept {
    // Without this test, self-assignment would reset the handle and lose its process.
    if (this != &other) {
        reset();
        fd_ = std::exchange(other.fd_, -1);
        pid_ = std::exchange(other.pid_, 0);
        child_ = std::exchange(other.child_, false);
        exitCode_ = std::exchange(other.exitCode_, std::nullopt);
    }
    return *this;
}

void Process::reset() {
    // A child not yet seen to end still needs reaping, and reapWhenEnded takes over the
    // descriptor. Opened or duplicated handles, and children whose status is known, just close it.
    if (fd_ >= 0 && child_ && !exitCode_) {
        reapWhenEnded(fd_);
    } else if (fd_ >= 0) {
        close(fd_);
    }
    fd_ = -1;
    pid_ = 0;
    child_ = false;
    exitCode_.reset();
}

Process Process::spawn(const SpawnOptions& options, ProcessError* error, int* systemError) {
    ProcessError dummy = ProcessError::None;
    ProcessError& err = error != nullptr ? *error : dummy;
    int dummyErrno = 0;
    int& sysErr = systemError != nullptr ? *systemError : dummyErrno;
    sysErr = 0;
    std::vector<char*> argv;
    // The pointers lead into the strings of `options`, which must outlive the start. "/bin/ls"
    // with the argument "-l" becomes {"/bin/ls", "-l", nullptr}; the null ends the list for exec.
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const std::string& a : options.arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);

    int childErrno = 0;
    const bool needsFork = options.dieWithParent || options.executableFd >= 0;
    pid_t pid = needsFork ? forkAndExec(options, argv.data(), &childErrno)
                          : posixSpawn(options, argv.data(), &childErrno);
    if (pid <= 0) {
        err = fromErrno(childErrno);
        sysErr = childErrno;
        return Process();
    }
    // A child that has already ended keeps its id until it is reaped, so a very short run can
    // still be opened here.
    int fd = pidfdOpen(pid);
    if (fd < 0) {
        err = ProcessError::System;
        // errno is saved before kill and waitpid can overwrite it. Without a pidfd no handle can
        // be returned, so the child is ended and reaped instead of being left running unattended.
        sysErr = errno;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return Process();
    }
    err = ProcessError::None;
    return Process(fd, pid, true);
}

Process Process::open(pid_t pid, ProcessError* error, int* systemError) {
    ProcessError dummy = ProcessError::None;
    ProcessError& err = error != nullptr ? *error : dummy;
    int dummyErrno = 0;
    int& sysErr = systemError != nullptr ? *systemError : dummyErrno;
    sysErr = 0;
    // Answered here because the system call rejects such ids with EINVAL, which fromErrno would
    // turn into System instead of NotFound.
    if (pid <= 0) {
        err = ProcessError::NotFound;
        sysErr = ESRCH;
        return Process();
    }
    int fd = pidfdOpen(pid);
    if (fd < 0) {
        sysErr = errno;
        err = fromErrno(sysErr);
        return Process();
    }
    err = ProcessError::None;
    return Process(fd, pid, false);
}

ProcessWaitResult Process::wait(std::chrono::milliseconds timeout) {
    if (fd_ < 0) {
        return ProcessWaitResult::Failed;
    }
    // A child can be reaped once only; a second waitid would fail and replace the known status
    // with -1.
    if (exitCode_) {
        return ProcessWaitResult::Exited;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Worked out anew in each round, so a signal does not lengthen the wait: with 500 ms asked
        // for and an interruption after 200, the next poll gets at most 300. A deadline already
        // passed gives 0, a mere look.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd pfd{fd_, POLLIN, 0};
        int rc = poll(&pfd, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        if (rc < 0) {
            return ProcessWaitResult::Failed;
        }
        if (rc == 0) {
            return ProcessWaitResult::Timeout;
        }
        // A pidfd turns readable when its process ends, so reaching this point means it has ended.
        break;
    }
    // Only the parent can collect a status; other handles report Exited and leave exitCode_ empty.
    if (child_) {
        siginfo_t info{};
        if (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(fd_), &info, WEXITED) == 0) {
            // A child that returns 3 gives 3; one ended by SIGKILL, signal 9, gives 128 + 9 = 137.
            exitCode_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
        } else {
            exitCode_ = -1;  // reaped elsewhere
        }
    }
    return ProcessWaitResult::Exited;
}

// Unlike terminate, this counts a process that is already gone as a failure.
bool Process::signal(int signalNumber) {
    if (fd_ < 0) {
        return false;
    }
    return pidfdSendSignal(fd_, signalNumber) == 0;
}

bool Process::terminate() {
    if (fd_ < 0) {
        return false;
    }
    if (pidfdSendSignal(fd_, SIGKILL) == 0) {
        return true;
    }
    // ESRCH means there is nothing left to end, which is what the caller wanted.
    return errno == ESRCH;
}

// The copy has a descriptor of its own, so either handle can go first. It is marked as no child,
// which keeps the two from competing to reap, and it does not take over a known exit code. If the
// descriptor cannot be copied, the result is an invalid handle.
Process Process::duplicate() const {
    if (fd_ < 0) {
        return Process();
    }
    int fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        return Process();
    }
    return Process(fd, pid_, false);
}

}  // namespace platform
