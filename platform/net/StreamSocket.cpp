/*
 * Stateless helpers over the POSIX calls for one connected descriptor. The caller keeps the
 * descriptor until it passes it to closeConnection(), and reads errno-style failures as plain
 * return values.
 */
#include "platform/net/StreamSocket.h"

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

PeerAddress peerAddressOf(int descriptor) {
    sockaddr_storage storage{};
    socklen_t length = sizeof(storage);
    PeerAddress peer;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        return peer;
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&storage);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text));
        peer.port = ntohs(v4->sin_port);
    } else if (storage.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&storage);
        // A mapped address carries the IPv4 one in its last four of sixteen bytes, hence index 12
        // below.
        if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
            ::inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], text, sizeof(text));
        } else {
            ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof(text));
        }
        peer.port = ntohs(v6->sin6_port);
    } else {
        return peer;
    }
    peer.address = text;
    return peer;
}

std::int64_t receiveAvailable(int descriptor, void* buffer, std::size_t size) {
    for (;;) {
        // MSG_DONTWAIT holds for this call alone, so the descriptor's own blocking mode does not
        // matter. `size` must not be 0: recv() would then return 0, which callers take for a
        // closed peer.
        const ssize_t n = ::recv(descriptor, buffer, size, MSG_DONTWAIT);
        if (n >= 0) {
            return n;
        }
        if (errno == EINTR) {
            continue;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK ? kNothingYet : kFailed;
    }
}

void closeConnection(int descriptor) {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

}  // namespace platform
