/*
 * Tests the parser of the kernel's IPv4 route table and the check for private addresses, both on
 * fixed data, so the machine's own network has no influence.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/DefaultRoute.h"

namespace {

const std::string kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Builds one line with the columns of kHeader. The gateway and the counters are the same in each
// line, as the cases differ only in interface, destination, flags, metric and mask.
std::string route(const char* iface, const char* destination, const char* flags, int metric,
                  const char* mask) {
    return std::string(iface) + "\t" + destination + "\t0100000A\t" + flags + "\t0\t0\t" +
           std::to_string(metric) + "\t" + mask + "\t0\t0\t0\n";
}

std::vector<std::string> names(const std::vector<platform::DefaultRoute>& routes) {
    std::vector<std::string> out;
    for (const auto& r : routes) {
        out.push_back(r.interfaceName);
    }
    return out;
}

TEST(DefaultRoute, ReadsTheUpDefaultRoutesLowestMetricFirst) {
    struct Case {
        const char* what;
        std::string table;
        std::vector<std::string> expected;
    };
    // In the second case the metrics 600, 100 and 50 sort to wlp2s0, enp0s3, wlp2s0, and the later
    // repeat is dropped. The down route differs from the others in the lowest flag bit. Among the
    // broken lines, eth0 has too few columns and eth1 a destination that is not hexadecimal; eth2
    // after them must still be read.
    const Case cases[] = {
        {"one default, beside a network route",
         kHeader + route("veth-a", "0000170A", "0001", 0, "00FFFFFF") +
             route("veth-a", "00000000", "0003", 0, "00000000"),
         {"veth-a"}},
        {"two defaults: the lower metric first, each interface once",
         kHeader + route("wlp2s0", "00000000", "0003", 600, "00000000") +
             route("enp0s3", "00000000", "0003", 100, "00000000") +
             route("wlp2s0", "00000000", "0003", 50, "00000000"),
         {"wlp2s0", "enp0s3"}},
        {"a default route that is down is no route",
         kHeader + route("eth0", "00000000", "0002", 0, "00000000"),
         {}},
        {"a host route with mask 0 is not the default",
         kHeader + route("eth0", "0100000A", "0003", 0, "00000000"),
         {}},
        {"no header line: the first line is the header",
         route("eth0", "00000000", "0003", 0, "00000000"),
         {}},
        {"broken lines are passed over",
         kHeader + "eth0\t00000000\n" + "eth1\tzz\t0\t0003\t0\t0\t0\t00000000\n" +
             route("eth2", "00000000", "0003", 7, "00000000"),
         {"eth2"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names(platform::parseDefaultRoutes(c.table)), c.expected) << c.what;
    }
}

TEST(DefaultRoute, PrivateRanges) {
    const struct {
        // The first octet is in the highest byte, unlike in the table above. The values sit on
        // both sides of the borders: after 172, second octets 16 and 31 are private, 15 and 32 are
        // not. Link-local and loopback addresses do not count as private.
        std::uint32_t address;
        bool isPrivate;
    } cases[] = {
        {0x0A000001, true},  {0x0AFFFFFE, true},  {0xAC100001, true},  {0xAC1FFFFE, true},
        {0xAC200001, false}, {0xAC0F0001, false}, {0xC0A80001, true},  {0xC0A90001, false},
        {0xC0000201, false}, {0x08080808, false}, {0xA9FE0001, false}, {0x7F000001, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::isPrivateIpv4(c.address), c.isPrivate) << std::hex << c.address;
    }
}

}  // namespace
