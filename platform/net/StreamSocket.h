#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The few operations a listener needs on an accepted connection's
// descriptor before it gives the connection to a socket object of its own:
// who is at the other end, what has arrived, and closing it.
//
// Threads: any; each call works on the one descriptor it is given.
namespace platform {

struct PeerAddress {
    // Numeric address; an IPv4 peer reached through an IPv6 socket is given
    // as plain IPv4 ("192.168.1.20", not "::ffff:192.168.1.20"). Empty when
    // the descriptor is not a connected socket.
    std::string address;
    std::uint16_t port = 0;
};

PeerAddress peerAddressOf(int descriptor);

// Reads what has arrived, never waiting. Returns the number of bytes read
// (at most `size`), 0 when the peer has closed its side, kNothingYet when
// nothing is there now, kFailed when the connection is broken.
inline constexpr std::int64_t kNothingYet = -1;
inline constexpr std::int64_t kFailed = -2;
std::int64_t receiveAvailable(int descriptor, void* buffer, std::size_t size);

// Closes the descriptor; pending bytes from the peer are dropped, which
// resets the connection.
void closeConnection(int descriptor);

}  // namespace platform
