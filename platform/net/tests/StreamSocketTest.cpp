/*
 * Tests the socket helpers on real loopback connections. connectPair builds a listener, a client
 * and the accepted end in one thread; the tests then ask the helpers about the accepted end and
 * compare with what the client sent or with its own local address. Pair owns the three descriptors
 * and closes them when a test leaves its scope.
 */
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/net/StreamSocket.h"

namespace {

// -1 marks a descriptor that was never opened, so connectPair may give up at any step and the
// destructor closes just what exists.
struct Pair {
    int listener = -1;
    int client = -1;
    int accepted = -1;
    ~Pair() {
        for (const int fd : {listener, client, accepted}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
};

// A loopback connection from `clientAddress` to a listener on an IPv4
// address or (dual-stack) on "::".
bool connectPair(Pair& pair, const char* listenAddress, const char* clientAddress) {
    const bool v6 = std::strchr(listenAddress, ':') != nullptr;
    pair.listener = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    sockaddr_storage any{};
    socklen_t anyLength = 0;
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&any);
        a->sin6_family = AF_INET6;
        // With IPV6_V6ONLY off, the "::" listener also takes IPv4 clients, whose addresses then
        // arrive in mapped form, such as ::ffff:127.0.0.4.
        const int off = 0;
        ::setsockopt(pair.listener, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off));
        ::inet_pton(AF_INET6, listenAddress, &a->sin6_addr);
        anyLength = sizeof(sockaddr_in6);
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&any);
        a->sin_family = AF_INET;
        ::inet_pton(AF_INET, listenAddress, &a->sin_addr);
        anyLength = sizeof(sockaddr_in);
    }
    // The port is still 0 here, so bind picks a free one; getsockname then overwrites `any` with
    // the real port for the client to connect to.
    if (::bind(pair.listener, reinterpret_cast<sockaddr*>(&any), anyLength) != 0 ||
        ::listen(pair.listener, 4) != 0 ||
        ::getsockname(pair.listener, reinterpret_cast<sockaddr*>(&any), &anyLength) != 0) {
        return false;
    }
    const std::uint16_t port = v6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&any)->sin6_port)
                                  : ntohs(reinterpret_cast<sockaddr_in*>(&any)->sin_port);
    pair.client = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding the client to its own loopback address, with port 0 for a free port, gives the test
    // a known peer address to look for.
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, clientAddress, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, v6 ? "127.0.0.1" : listenAddress, &to.sin_addr);
    if (::bind(pair.client, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0 ||
        ::connect(pair.client, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        return false;
    }
    // The connection already waits in the listen queue once connect has returned, so accept does
    // not block the single thread.
    pair.accepted = ::accept(pair.listener, nullptr, nullptr);
    return pair.accepted >= 0;
}

TEST(StreamSocketTest, PeerAddressIsPlainIpv4EvenThroughAnIpv6Listener) {
    struct Case {
        const char* listen;
        const char* client;
    };
    const Case cases[] = {{"127.0.0.1", "127.0.0.3"}, {"::", "127.0.0.4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listen);
        Pair pair;
        ASSERT_TRUE(connectPair(pair, c.listen, c.client)) << std::strerror(errno);
        const platform::PeerAddress peer = platform::peerAddressOf(pair.accepted);
        EXPECT_EQ(peer.address, c.client);
        // The client's local port was chosen by the kernel, so it is read back here; the accepted
        // end must report the same one as its peer's.
        sockaddr_in local{};
        socklen_t length = sizeof(local);
        ::getsockname(pair.client, reinterpret_cast<sockaddr*>(&local), &length);
        EXPECT_EQ(peer.port, ntohs(local.sin_port));
    }
    EXPECT_TRUE(platform::peerAddressOf(-1).address.empty());
}

// Waits up to 10 s. End of stream counts as readable too, which the receive test relies on after
// the shutdown.
bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 10000) == 1;
}

TEST(StreamSocketTest, ReceiveNeverWaitsAndTellsTheEnd) {
    Pair pair;
    ASSERT_TRUE(connectPair(pair, "127.0.0.1", "127.0.0.1"));
    char buffer[16];
    EXPECT_EQ(platform::receiveAvailable(pair.accepted, buffer, sizeof(buffer)),
              platform::kNothingYet);
    ASSERT_EQ(::write(pair.client, "hello", 5), 5);
    ASSERT_TRUE(readable(pair.accepted));
    EXPECT_EQ(platform::receiveAvailable(pair.accepted, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    ::shutdown(pair.client, SHUT_WR);
    // The client shut down its sending side, so the next receive gives 0 for the end, distinct
    // from kNothingYet on a quiet connection.
    ASSERT_TRUE(readable(pair.accepted));
    EXPECT_EQ(platform::receiveAvailable(pair.accepted, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(platform::receiveAvailable(-1, buffer, sizeof(buffer)), platform::kFailed);
}

}  // namespace
