/*
 * Turns the kernel's routing table text into a list of default-route interfaces ordered by metric.
 * systemDefaultRoutes() reads the whole file and hands it to parseDefaultRoutes(), which takes off
 * a line at a time, cuts it into fields and converts the numeric ones. A line that fails a check
 * is skipped without ending the parse. isPrivateIpv4() stands apart and works on the address
 * alone.
 */
#include "platform/net/DefaultRoute.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

constexpr std::uint32_t kRouteUp = 0x1;  // RTF_UP

// The tab- or space-separated fields of one line.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == '\t' || line[at] == ' ')) {
            ++at;
        }
        const std::size_t start = at;
        while (at < line.size() && line[at] != '\t' && line[at] != ' ') {
            ++at;
        }
        // Trailing separators leave start at the end of the line; without this check they would
        // add an empty field.
        if (at > start) {
            fields.push_back(line.substr(start, at - start));
        }
    }
    return fields;
}

bool parseNumber(std::string_view text, int base, std::uint32_t& out) {
    if (text.empty()) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out, base);
    // The whole text must be a number: "10x" in base 10 stops early and fails, as does a value
    // beyond 32 bits.
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::vector<DefaultRoute> parseDefaultRoutes(std::string_view table) {
    std::vector<DefaultRoute> routes;
    bool header = true;
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        const std::string_view line = table.substr(0, end);
        // A last line without a newline must empty the view: npos + 1 wraps to 0 and would repeat
        // that line forever.
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        if (header) {
            header = false;
            continue;
        }
        // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
        const std::vector<std::string_view> fields = fieldsOf(line);
        if (fields.size() < 8) {
            continue;
        }
        std::uint32_t destination = 0;
        std::uint32_t flags = 0;
        std::uint32_t metric = 0;
        std::uint32_t mask = 0;
        if (!parseNumber(fields[1], 16, destination) || !parseNumber(fields[3], 16, flags) ||
            !parseNumber(fields[6], 10, metric) || !parseNumber(fields[7], 16, mask)) {
            continue;
        }
        // Both addresses are only compared with 0, so their byte order does not matter.
        if (destination != 0 || mask != 0 || (flags & kRouteUp) == 0) {
            continue;
        }
        const std::string name(fields[0]);
        auto known = std::find_if(routes.begin(), routes.end(),
                                  [&](const DefaultRoute& r) { return r.interfaceName == name; });
        if (known == routes.end()) {
            routes.push_back(DefaultRoute{name, metric});
        } else {
            known->metric = std::min(known->metric, metric);
        }
    }
    // Stable, so interfaces with equal metrics keep the table's order.
    std::stable_sort(
        routes.begin(), routes.end(),
        [](const DefaultRoute& a, const DefaultRoute& b) { return a.metric < b.metric; });
    return routes;
}

std::vector<DefaultRoute> systemDefaultRoutes() {
    std::ifstream file("/proc/net/route", std::ios::binary);
    if (!file) {
        return {};
    }
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    return parseDefaultRoutes(text);
}

bool isPrivateIpv4(std::uint32_t address) {
    return (address >> 24) == 10 || (address >> 20) == ((172u << 4) | 1u) ||
           (address >> 16) == ((192u << 8) | 168u);
}

}  // namespace platform
