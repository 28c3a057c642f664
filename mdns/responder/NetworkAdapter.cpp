/*
 * Reads the interfaces and the host name from the operating system. getifaddrs() reports one entry
 * per interface and address, and these are merged into one NetworkAdapter per interface index.
 * Loopback and inactive interfaces stay in the list, with flags by which callers can choose.
 */
#include "mdns/responder/NetworkAdapter.h"

#include <algorithm>
#include <cstring>
#include <map>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

namespace mdns {

std::optional<std::vector<NetworkAdapter>> listNetworkAdapters() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return std::nullopt;
    }
    std::map<uint32_t, NetworkAdapter> byIndex;
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        if (it->ifa_name == nullptr) {
            continue;
        }
        uint32_t index = if_nametoindex(it->ifa_name);
        // Zero means the name no longer resolves, for instance because the interface vanished
        // after the listing.
        if (index == 0) {
            continue;
        }
        NetworkAdapter& adapter = byIndex[index];
        adapter.index = index;
        adapter.name = it->ifa_name;
        adapter.friendlyName = it->ifa_name;
        adapter.up = (it->ifa_flags & IFF_UP) != 0 && (it->ifa_flags & IFF_RUNNING) != 0;
        adapter.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
        // An entry without an address still counts: the adapter and its flags are already
        // recorded.
        if (it->ifa_addr == nullptr) {
            continue;
        }
        int family = it->ifa_addr->sa_family;
        if (family == AF_PACKET) {
            const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
            adapter.physicalAddress.assign(ll->sll_addr, ll->sll_addr + ll->sll_halen);
        } else if (family == AF_INET || family == AF_INET6) {
            // Only the size of the family's own structure is copied; the rest stays zero.
            sockaddr_storage storage{};
            std::memcpy(&storage, it->ifa_addr,
                        family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
            adapter.addresses.push_back(storage);
        }
    }
    freeifaddrs(list);
    std::vector<NetworkAdapter> adapters;
    // The map is ordered by key, which yields the index order.
    for (auto& [index, adapter] : byIndex) {
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

std::optional<std::string> readComputerName() {
    char buffer[256] = {};
    // The last byte is held back and stays zero, so the text is terminated.
    if (gethostname(buffer, sizeof(buffer) - 1) != 0) {
        return std::nullopt;
    }
    std::string name(buffer);
    // "studio.example" gives "studio"; ".example" leaves nothing and counts as unreadable.
    std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
    if (name.empty()) {
        return std::nullopt;
    }
    return name;
}

}  // namespace mdns
