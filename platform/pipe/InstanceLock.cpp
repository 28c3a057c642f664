/*
 * Holds a named lock as an open descriptor with an exclusive flock on it; closing the descriptor
 * frees the lock. An fd_ of -1 means nothing is held.
 */
#include "platform/pipe/InstanceLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/pipe/PipePaths.h"

namespace platform {

InstanceLock::~InstanceLock() {
    release();
}

InstanceLockResult InstanceLock::tryAcquire(const std::string& name) {
    // A lock already held is given up first, so a failed try leaves this object holding none.
    release();
    PipePathResult where = instanceLockPath(name);
    if (where.error != PipePathError::None) {
        return InstanceLockResult::Failed;
    }
    int fd = ::open(where.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return InstanceLockResult::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close() may overwrite errno.
        int e = errno;
        ::close(fd);
        return e == EWOULDBLOCK ? InstanceLockResult::AlreadyHeld : InstanceLockResult::Failed;
    }
    fd_ = fd;
    return InstanceLockResult::Acquired;
}

void InstanceLock::release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace platform
