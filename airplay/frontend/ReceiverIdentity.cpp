/*
 * Works out how the receiver presents itself on the network from the machine's interfaces, routes
 * and host name. The address from the route lookup feeds the adapter choice, the MAC found there
 * feeds the device id, and that id's text can then be split into raw bytes; the server name comes
 * separately from the host name. No state is kept between calls, so each adapter lookup lists the
 * interfaces afresh. A failed lookup shows up as empty text, an empty optional or an unchanged
 * name, which callers must be ready for.
 */
#include "airplay/frontend/ReceiverIdentity.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace airplay {
namespace {

// Counted in bytes and including the 8-byte "Morvane-" prefix, so 55 bytes remain for the computer
// name.
constexpr std::size_t kMaxServerNameBytes = 63;
// Any routable address serves to find the outbound route; nothing is sent.
constexpr char kRouteProbeAddress[] = "192.0.2.1";

// The MAC is not empty here, because suitability requires a 6-byte address; callers can therefore
// read an empty MAC as "not found".
struct SuitableAdapter {
    std::string name;
    std::string mac;
    std::vector<std::string> ipv4;
};

std::string macText(const unsigned char* b) {
    char text[18];
    std::snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4],
                  b[5]);
    return text;
}

// The suitable adapters in interface-index order.
std::vector<SuitableAdapter> suitableAdapters() {
    std::vector<SuitableAdapter> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return result;
    }
    struct Info {
        std::string name;
        bool suitable = false;
        std::string mac;
        std::vector<std::string> ipv4;
    };
    // getifaddrs yields one entry per address, so the MAC and the IPv4 addresses of one adapter
    // arrive in separate entries and are merged by index. The ordered map also gives the index
    // order that first_adapter_mac relies on.
    std::map<unsigned, Info> byIndex;
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        // An interface without an address has a null ifa_addr, which must not be dereferenced
        // below.
        if (it->ifa_addr == nullptr || it->ifa_name == nullptr) {
            continue;
        }
        unsigned index = if_nametoindex(it->ifa_name);
        Info& info = byIndex[index];
        info.name = it->ifa_name;
        // The link-level entry alone decides suitability; an adapter for which none is listed
        // keeps the default false and is dropped at the end.
        if (it->ifa_addr->sa_family == AF_PACKET) {
            const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
            const bool running = (it->ifa_flags & IFF_UP) && (it->ifa_flags & IFF_RUNNING);
            info.suitable = running && ll->sll_halen == 6 && ll->sll_hatype == ARPHRD_ETHER &&
                            !(it->ifa_flags & IFF_LOOPBACK);
            if (ll->sll_halen == 6) {
                info.mac = macText(ll->sll_addr);
            }
        } else if (it->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr, text,
                      sizeof(text));
            info.ipv4.push_back(text);
        }
    }
    freeifaddrs(list);
    for (auto& [index, info] : byIndex) {
        if (info.suitable) {
            result.push_back({info.name, info.mac, info.ipv4});
        }
    }
    return result;
}

// The value of a hexadecimal digit, or -1.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string lan_ipv4_address() {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return {};
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(53);
    inet_pton(AF_INET, kRouteProbeAddress, &to.sin_addr);
    std::string result;
    // Without a matching route connect fails and the result stays empty.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0) {
        sockaddr_in local{};
        socklen_t len = sizeof(local);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0 &&
            local.sin_addr.s_addr != htonl(INADDR_ANY)) {
            char text[64] = {};
            inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text));
            result = text;
        }
    }
    close(fd);
    return result;
}

// The match compares text, so the address must be in the plain dotted form that inet_ntop writes,
// as lan_ipv4_address returns it.
std::string lan_adapter_for_ipv4(const std::string& address, std::string& adapterName) {
    adapterName.clear();
    if (address.empty()) {
        return {};
    }
    for (const SuitableAdapter& a : suitableAdapters()) {
        for (const std::string& ip : a.ipv4) {
            if (ip == address) {
                adapterName = a.name;
                return a.mac;
            }
        }
    }
    return {};
}

std::string first_adapter_mac() {
    std::vector<SuitableAdapter> adapters = suitableAdapters();
    return adapters.empty() ? std::string() : adapters.front().mac;
}

std::string choose_receiver_mac(const std::string& lanAddress, std::string& adapterName) {
    adapterName.clear();
    std::string mac;
    if (lanAddress.size() >= 8 && lanAddress.rfind("192.168.", 0) == 0) {
        mac = lan_adapter_for_ipv4(lanAddress, adapterName);
    }
    // Reached for other address ranges, for an empty address, and for a 192.168. address on an
    // unsuitable adapter. The adapter name stays empty in these cases, even though a MAC may be
    // returned.
    if (mac.empty()) {
        mac = first_adapter_mac();
    }
    return mac;
}

std::string derive_device_id(const std::string& macText) {
    unsigned bytes[6] = {};
    int fields = 0;
    std::size_t pos = 0;
    while (fields < 6) {
        std::size_t digits = 0;
        unsigned value = 0;
        // Takes one or two digits, so "0:1:2:3:4:5" is readable; a third digit fails the colon
        // check below and leads to the hash form.
        while (digits < 2 && pos < macText.size() && hexValue(macText[pos]) >= 0) {
            value = value * 16 + static_cast<unsigned>(hexValue(macText[pos]));
            ++pos;
            ++digits;
        }
        if (digits == 0) {
            break;
        }
        bytes[fields++] = value;
        if (fields < 6) {
            if (pos >= macText.size() || macText[pos] != ':') {
                break;
            }
            ++pos;
        }
    }
    unsigned d[6];
    if (fields == 6) {
        // Clearing the low two bits and setting 0x02 gives a unicast, locally administered
        // address: 00 becomes 02, ff becomes fe. The XOR values are not zero, so the last three
        // bytes differ from the MAC's: 33:44:55 becomes 7c:1e:07.
        d[0] = (bytes[0] & 0xFC) | 0x02;
        d[1] = bytes[1];
        d[2] = bytes[2];
        d[3] = bytes[3] ^ 'O';
        d[4] = bytes[4] ^ 'Z';
        d[5] = bytes[5] ^ 'R';
    } else {
        // The low 24 bits of the hash fill the last three bytes, so the same unreadable text gives
        // the same id each time.
        uint32_t h = 0x811C9DC5u;
        for (unsigned char c : macText) {
            h ^= c;
            h *= 0x01000193u;
        }
        d[0] = 0x02;
        d[1] = 'O';
        d[2] = 'Z';
        d[3] = (h >> 16) & 0xFF;
        d[4] = (h >> 8) & 0xFF;
        d[5] = h & 0xFF;
    }
    char text[18];
    std::snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x", d[0] & 0xFF, d[1] & 0xFF,
                  d[2] & 0xFF, d[3] & 0xFF, d[4] & 0xFF, d[5] & 0xFF);
    return text;
}

void parse_hw_addr(const std::string& text, std::vector<char>& bytes) {
    // Steps over two digits and a separator, so each field must have exactly two digits, as
    // derive_device_id writes them. Bytes are appended; the vector is not cleared first.
    for (std::size_t i = 0; i < text.size(); i += 3) {
        unsigned long value = std::strtoul(text.c_str() + i, nullptr, 16);
        bytes.push_back(static_cast<char>(value & 0xFF));
    }
}

std::optional<std::string> airplay_computer_name() {
    char buffer[256] = {};
    // Passing one byte less than the zeroed buffer holds keeps a terminating zero in place.
    if (gethostname(buffer, sizeof(buffer) - 1) != 0) {
        return std::nullopt;
    }
    std::string name(buffer);
    std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
    if (name.empty()) {
        return std::nullopt;
    }
    return name;
}

// Leaves the name as it was when there is no computer name, so the caller must put a default in it
// beforehand.
void airplay_server_name_from(const std::optional<std::string>& computerName, std::string& name) {
    if (!computerName || computerName->empty()) {
        return;
    }
    const std::string full = "Morvane-" + *computerName;
    if (full.size() <= kMaxServerNameBytes) {
        name = full;
        return;
    }
    // Walk whole UTF-8 characters; stop before one that would end beyond
    // byte 63, an invalid lead byte or a broken sequence.
    std::size_t pos = 0;
    while (pos < full.size()) {
        auto lead = static_cast<unsigned char>(full[pos]);
        std::size_t n = lead < 0x80             ? 1
                        : (lead & 0xE0) == 0xC0 ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 0;
        // With 54 letters and a two-byte character the full text has 64 bytes; at position 62 the
        // character would end at 64, so the cut falls at 62 rather than inside it.
        if (n == 0 || pos + n > kMaxServerNameBytes || pos + n > full.size()) {
            break;
        }
        bool ok = true;
        for (std::size_t k = 1; k < n; ++k) {
            ok = ok && (static_cast<unsigned char>(full[pos + k]) & 0xC0) == 0x80;
        }
        if (!ok) {
            break;
        }
        pos += n;
    }
    name = full.substr(0, pos);
}

void airplay_server_name(std::string& name) {
    airplay_server_name_from(airplay_computer_name(), name);
}

}  // namespace airplay
