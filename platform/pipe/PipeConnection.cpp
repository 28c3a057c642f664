/*
 * Owns one connected socket and reads, writes and closes it with blocking calls. An fd_ of -1
 * means closed: the calls then fail or do nothing, and moving from a connection leaves it in that
 * state.
 */
#include "platform/pipe/PipeConnection.h"

#include <cerrno>
#include <utility>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

PipeConnection::~PipeConnection() {
    close();
}

PipeConnection::PipeConnection(PipeConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {
}

PipeConnection& PipeConnection::operator=(PipeConnection&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// Returns the bytes read, 0 once the peer has ended its stream, or -1 on an error or when the read
// timeout runs out.
long PipeConnection::readSome(char* buffer, std::size_t capacity) {
    if (fd_ < 0) {
        return -1;
    }
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, capacity, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return static_cast<long>(n);
    }
}

bool PipeConnection::writeAll(std::string_view bytes) {
    if (fd_ < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
        // into an error instead of a SIGPIPE that would end the process.
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void PipeConnection::shutdownWrite() {
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_WR);
    }
}

bool PipeConnection::setReadTimeout(unsigned timeoutMs) {
    if (fd_ < 0) {
        return false;
    }
    // For example, 1500 ms becomes 1 s and 500000 µs. Zero means reads wait without limit.
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeoutMs / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeoutMs % 1000) * 1000);
    return ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) == 0;
}

void PipeConnection::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace platform
