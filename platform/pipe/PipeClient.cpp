/*
 * Opens client connections to a named pipe, which is a Unix stream socket at a path derived from
 * the name. connect() makes one attempt and sorts failures into error kinds; waitForServer()
 * repeats it until a connection opens, the name proves bad or the time is up.
 */
#include "platform/pipe/PipeClient.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/pipe/PipePaths.h"

namespace platform {

PipeConnection PipeClient::connect(const std::string& name, PipeClientError* error) {
    PipeClientError dummy = PipeClientError::None;
    PipeClientError& err = error != nullptr ? *error : dummy;
    PipePathResult where = pipeSocketPath(name);
    if (where.error == PipePathError::BadName) {
        err = PipeClientError::BadName;
        return PipeConnection();
    }
    if (where.error != PipePathError::None) {
        err = PipeClientError::NotFound;
        return PipeConnection();
    }
    // Non-blocking for the connect alone: a full server queue then fails at once with EAGAIN
    // instead of making the caller wait.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        err = PipeClientError::System;
        return PipeConnection();
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, where.path.c_str(), where.path.size() + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        int e = errno;
        ::close(fd);
        // ENOENT means no socket file; ECONNREFUSED means a file on which nobody listens.
        err = (e == EAGAIN)                        ? PipeClientError::Busy
              : (e == ENOENT || e == ECONNREFUSED) ? PipeClientError::NotFound
                                                   : PipeClientError::System;
        return PipeConnection();
    }
    // Back to blocking mode, so that later reads and writes wait for the server.
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    err = PipeClientError::None;
    return PipeConnection(fd);
}

bool PipeClient::waitForServer(const std::string& name, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        PipeClientError error = PipeClientError::None;
        PipeConnection probe = connect(name, &error);
        if (probe.isOpen()) {
            return true;
        }
        if (error == PipeClientError::BadName) {
            return false;
        }
        // Checked after the attempt, so even a zero timeout tries once.
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        // The last sleep is cut to the time left: with 7 ms to go it sleeps 7, not 20.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(20), deadline - now));
    }
}

}  // namespace platform
