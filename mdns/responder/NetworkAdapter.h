#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>

namespace mdns {

// One network interface as the responder sees it.
struct NetworkAdapter {
    std::string name;          // system name ("eth0")
    std::string friendlyName;  // shown in diagnostics; the system name on Linux
    uint32_t index = 0;
    bool up = false;  // administratively up and running
    bool loopback = false;
    std::vector<uint8_t> physicalAddress;
    std::vector<sockaddr_storage> addresses;  // unicast IPv4 and IPv6 addresses
};

// Every interface in interface-index order; nothing when the enumeration
// fails.
std::optional<std::vector<NetworkAdapter>> listNetworkAdapters();

// The computer name: the system host name up to its first dot; nothing when
// it cannot be read or is empty.
std::optional<std::string> readComputerName();

}  // namespace mdns
