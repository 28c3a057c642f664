#include "vcam/WriterLiveness.h"

#include <cerrno>
#include <chrono>

#include <signal.h>

namespace vcam {

namespace {

// A handle on the writer, or whether it counts as alive without one.
struct Opened {
    platform::Process process;
    bool aliveWithoutHandle = false;
};

Opened openWriter(std::int32_t pid) {
    int systemError = 0;
    Opened opened;
    opened.process = platform::Process::open(static_cast<pid_t>(pid), nullptr, &systemError);
    if (!opened.process.valid()) {
        if (systemError == ENOSYS) {
            // A kernel without process handles: the signal test decides.
            opened.aliveWithoutHandle = ::kill(pid, 0) == 0 || errno == EPERM;
        } else {
            // Another user's process exists but may not be opened.
            opened.aliveWithoutHandle = systemError == EPERM;
        }
    }
    return opened;
}

// An ended process, reaped or not, makes its handle ready at once.
bool running(platform::Process& process) {
    return process.wait(std::chrono::milliseconds(0)) == platform::ProcessWaitResult::Timeout;
}

}  // namespace

bool isWriterProcessAlive(std::int32_t pid) {
    if (pid <= 0) {
        return false;
    }
    Opened opened = openWriter(pid);
    return opened.process.valid() ? running(opened.process) : opened.aliveWithoutHandle;
}

bool WriterWatch::alive(std::int32_t pid) {
    if (pid <= 0) {
        writer_ = platform::Process();
        return false;
    }
    if (!writer_.valid() || writer_.pid() != static_cast<pid_t>(pid)) {
        Opened opened = openWriter(pid);
        if (!opened.process.valid()) {
            writer_ = platform::Process();
            return opened.aliveWithoutHandle;
        }
        writer_ = std::move(opened.process);
    }
    if (running(writer_)) {
        return true;
    }
    writer_ = platform::Process();
    return false;
}

}  // namespace vcam
