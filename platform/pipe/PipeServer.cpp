/*
 * Runs the listening end of a Unix-domain socket: listen() binds it, accept() hands out
 * connections and close() takes the socket file away. accept() polls the listening socket together
 * with an eventfd that wake() writes to, so another thread can end the wait. The eventfd lives as
 * long as the object, so a wake stays pending across close() and a new listen() until rearm()
 * drains it.
 */
#include "platform/pipe/PipeServer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/pipe/PipePaths.h"

namespace platform {
namespace {

sockaddr_un unixAddress(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies the NUL as well, so the path must be shorter than sun_path; pipeSocketPath() has
    // checked that.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

bool someoneListens(const sockaddr_un& addr) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return true;
    }
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    // Only a refused connection shows that nobody listens. Any other outcome, even a failure to
    // make the probe socket, counts as a live server, so its file is not unlinked.
    bool refused = rc != 0 && (errno == ECONNREFUSED);
    ::close(fd);
    return !refused;
}

}  // namespace

PipeServer::PipeServer() {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

PipeServer::~PipeServer() {
    close();
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

PipeServerError PipeServer::listen(const std::string& name) {
    close();
    PipePathResult where = pipeSocketPath(name);
    if (where.error == PipePathError::BadName) {
        return PipeServerError::BadName;
    }
    if (where.error != PipePathError::None) {
        return PipeServerError::NoRuntimeDir;
    }
    if (wakeFd_ < 0) {
        return PipeServerError::System;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return PipeServerError::System;
    }
    // Write permission on the socket is what lets a process connect; the
    // folder is 0700 already, the socket itself is made 0600 as well.
    ::fchmod(fd, 0600);
    sockaddr_un addr = unixAddress(where.path);
    // 0777 without 0177 leaves 0600, so the file is never wider than that between bind() and
    // chmod().
    mode_t oldMask = ::umask(0177);
    int rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    if (rc != 0 && errno == EADDRINUSE && !someoneListens(addr)) {
        ::unlink(where.path.c_str());
        rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    }
    // Kept because the calls before the return may overwrite errno.
    int bindErrno = errno;
    ::umask(oldMask);
    if (rc != 0) {
        ::close(fd);
        return bindErrno == EADDRINUSE ? PipeServerError::InUse : PipeServerError::System;
    }
    ::chmod(where.path.c_str(), 0600);
    if (::listen(fd, 16) != 0) {
        ::close(fd);
        ::unlink(where.path.c_str());
        return PipeServerError::System;
    }
    struct stat st {};
    if (::stat(where.path.c_str(), &st) == 0) {
        inode_ = st.st_ino;
    }
    listenFd_ = fd;
    path_ = where.path;
    return PipeServerError::None;
}

PipeConnection PipeServer::accept() {
    for (;;) {
        if (listenFd_ < 0) {
            return PipeConnection();
        }
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        int rc = ::poll(fds, 2, -1);
        if (rc < 0) {
            if (errno == EINTR) {
                continue;
            }
            return PipeConnection();
        }
        // Looked at before the listening socket, so a wake wins over a client already queued. The
        // counter is not read here, which keeps it pending for later calls.
        if (fds[1].revents != 0) {
            return PipeConnection();
        }
        if ((fds[0].revents & POLLIN) == 0) {
            return PipeConnection();
        }
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) {
                continue;
            }
            return PipeConnection();
        }
        ucred cred{};
        socklen_t len = sizeof(cred);
        // A refused or unidentified peer does not end the call; the loop goes back to waiting.
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
            cred.uid != ::geteuid()) {
            ++refusedPeers_;
            ::close(client);
            continue;
        }
        return PipeConnection(client);
    }
}

void PipeServer::wake() {
    if (wakeFd_ >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof(one));
    }
}

void PipeServer::rearm() {
    uint64_t drained = 0;
    // One read returns the whole counter and resets it: after three wakes it yields 3, and the
    // next read fails at once because the eventfd is non-blocking.
    while (wakeFd_ >= 0 && ::read(wakeFd_, &drained, sizeof(drained)) > 0) {
    }
}

void PipeServer::close() {
    if (listenFd_ < 0) {
        return;
    }
    ::close(listenFd_);
    listenFd_ = -1;
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && st.st_ino == inode_) {
        ::unlink(path_.c_str());
    }
    path_.clear();
    inode_ = 0;
}

}  // namespace platform
