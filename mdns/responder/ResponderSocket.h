#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>

#include "mdns/responder/NetworkAdapter.h"
#include "mdns/responder/ResponderMessages.h"

namespace mdns {

constexpr uint16_t kMdnsPort = 5353;

// One usable unicast address of an active interface.
struct InterfaceAddress {
    bool isIpv6 = false;
    sockaddr_storage address{};  // IPv6: scope id = the interface index
    uint32_t interfaceIndex = 0;
    std::string adapterName;
    std::string friendlyName;
};

// The addresses of every adapter that is up, not loopback and has unicast
// addresses, in adapter order, duplicates (same family, address and scope)
// dropped.
std::vector<InterfaceAddress> listInterfaceAddresses(
    const std::optional<std::vector<NetworkAdapter>>& adapters);

// One open multicast socket, sending and receiving for one local address.
//
// Linux delivers group traffic only to sockets bound to the wildcard (or
// group) address, so each socket binds the wildcard address on port 5353
// (shared with SO_REUSEADDR/SO_REUSEPORT), joins the group on its own
// interface, receives only the groups it joined (IP_MULTICAST_ALL off) and
// drops datagrams that arrived on another interface (packet info). It sends
// through its own interface with its own address as source (IPv4: the
// outgoing multicast interface address; IPv6: packet info on every send).
struct ResponderSocket {
    int handle = -1;
    bool isIpv6 = false;
    uint32_t interfaceIndex = 0;
    sockaddr_storage address{};
    std::string adapterName;
    std::string friendlyName;

    LocalAddress localAddress() const;
};

// Opens the socket for one address; nothing when creation, joining or
// binding fails.
std::optional<ResponderSocket> openResponderSocket(const InterfaceAddress& address,
                                                   uint16_t port = kMdnsPort);
void closeResponderSocket(ResponderSocket& socket);

// Sends one message to the group of the socket's family (224.0.0.251 or
// ff02::fb, port 5353). False when the send fails.
bool sendToGroup(const ResponderSocket& socket, const std::vector<uint8_t>& message,
                 uint16_t port = kMdnsPort);

// Receives one datagram into `buffer` (resized to what arrived). False when
// nothing was received or it arrived on another interface.
bool receiveDatagram(const ResponderSocket& socket, std::vector<uint8_t>& buffer);

}  // namespace mdns
