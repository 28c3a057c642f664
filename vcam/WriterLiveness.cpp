#include "vcam/WriterLiveness.h"

#include <cerrno>
#include <chrono>

#include <signal.h>

#include "platform/process/Process.h"

namespace vcam {

bool isWriterProcessAlive(std::int32_t pid) {
    if (pid <= 0) {
        return false;
    }
    // A handle on the process and a look without waiting: two system calls,
    // where reading its state from /proc took five (this runs for every
    // sample while a writer is present).
    int systemError = 0;
    platform::Process writer =
        platform::Process::open(static_cast<pid_t>(pid), nullptr, &systemError);
    if (!writer.valid()) {
        if (systemError == ENOSYS) {
            // A kernel without process handles: the signal test decides.
            return ::kill(pid, 0) == 0 || errno == EPERM;
        }
        // Another user's process exists but may not be opened.
        return systemError == EPERM;
    }
    // An ended process, reaped or not, makes its handle ready at once.
    return writer.wait(std::chrono::milliseconds(0)) == platform::ProcessWaitResult::Timeout;
}

}  // namespace vcam
