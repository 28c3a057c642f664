/*
 * Keeps a duplicate pidfd for each assigned process; closing, destroying or overwriting a job
 * sends SIGKILL through each one and closes it, without waiting for the process to end.
 */
#include "platform/process/ProcessJob.h"

#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/process/PidFd.h"
#include "platform/process/Process.h"

namespace platform {

ProcessJob::~ProcessJob() {
    close();
}

ProcessJob::ProcessJob(ProcessJob&& other) noexcept : pidfds_(std::move(other.pidfds_)) {
    other.pidfds_.clear();
}

ProcessJob& ProcessJob::operator=(ProcessJob&& other) noexcept {
    if (this != &other) {
        // Without this, overwriting the list would leak the held descriptors and leave their
        // processes running.
        close();
        pidfds_ = std::move(other.pidfds_);
        other.pidfds_.clear();
    }
    return *this;
}

bool ProcessJob::assign(const Process& process) {
    if (!process.valid()) {
        return false;
    }
    // The job's own descriptor stays usable after the caller's Process is gone.
    int fd = fcntl(process.pidfd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    pidfds_.push_back(fd);
    return true;
}

void ProcessJob::close() {
    for (int fd : pidfds_) {
        pidfdSendSignal(fd, SIGKILL);
        ::close(fd);
    }
    pidfds_.clear();
}

}  // namespace platform
