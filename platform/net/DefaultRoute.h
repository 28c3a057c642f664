#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The interfaces that carry the computer's IPv4 default route, read from
// the kernel's routing table (/proc/net/route), and the private address
// ranges a phone in the same network can reach the computer on.
//
// Threads: any; nothing is cached.
namespace platform {

struct DefaultRoute {
    std::string interfaceName;
    std::uint32_t metric = 0;
};

// The up default routes (destination and mask 0) of a routing table in the
// kernel's text form (a header line, then one tab-separated route a line),
// lowest metric first, each interface once. Lines that do not parse are
// passed over.
std::vector<DefaultRoute> parseDefaultRoutes(std::string_view table);

// The same, of the system's table; empty when it cannot be read.
std::vector<DefaultRoute> systemDefaultRoutes();

// 10.0.0.0/8, 172.16.0.0/12 or 192.168.0.0/16; `address` in host order.
bool isPrivateIpv4(std::uint32_t address);

}  // namespace platform
