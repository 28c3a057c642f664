// Logger, text helpers, socket helpers and byte-order readers of the
// AirPlay library.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "airplay/log/LibLog.h"
#include "airplay/log/TextUtils.h"
#include "airplay/net/SockUtils.h"

namespace airplay {
namespace {

// Keeps each delivered line with its level, in order of arrival, so a test can check afterwards
// what passed the logger's filter.
struct Captured {
    std::vector<std::pair<int, std::string>> lines;
};

// The context is the Captured given to liblog_set_sink. The text is copied into a std::string, so
// the record does not depend on the caller's buffer after the call.
void capture(void* context, int level, const char* text) {
    static_cast<Captured*>(context)->lines.emplace_back(level, text);
}

TEST(AirplayUtils, LoggerLevelAndLengthLimit) {
    liblog* log = liblog_create();
    Captured captured;
    liblog_set_sink(log, capture, &captured);
    EXPECT_EQ(liblog_level(log), 4);
    // A larger number means a less important message: with the level at 6, a line at 6 passes and
    // one at 7 is dropped.
    liblog_set_level(log, 6);
    liblog_write(log, 7, "dropped %d", 1);
    liblog_write(log, 6, "kept %d", 2);
    std::string longText(5000, 'x');
    liblog_write(log, 3, "%s", longText.c_str());
    // Stops the test here on a wrong count, because the checks below index both entries.
    ASSERT_EQ(captured.lines.size(), 2u);
    EXPECT_EQ(captured.lines[0], std::make_pair(6, std::string("kept 2")));
    // The 5000 characters are cut to 4095; the long line is shortened, not dropped.
    EXPECT_EQ(captured.lines[1].second.size(), 4095u);
    liblog_destroy(log);
}

TEST(AirplayUtils, TextHelpers) {
    const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x7c, 0x1e, 0x07};
    char buffer[32];
    EXPECT_EQ(hwaddr_colon_text(buffer, sizeof buffer, mac, 6), 17);
    EXPECT_STREQ(buffer, "02:11:22:7c:1e:07");
    // Six bytes take 12 digits and 5 colons, 17 characters, so with the terminator 18 bytes are
    // needed and a size of 17 is refused.
    EXPECT_EQ(hwaddr_colon_text(buffer, 17, mac, 6), -1);
    EXPECT_EQ(hwaddr_hex_text(buffer, 13, mac, 6), 12);
    EXPECT_STREQ(buffer, "0211227C1E07");
    // The form without colons needs 12 digits plus the terminator, so 13 is the smallest size that
    // works.
    EXPECT_EQ(hwaddr_hex_text(buffer, 12, mac, 6), -1);

    // Both letter cases are accepted. The result is a heap block that the caller releases with
    // free.
    uint8_t* bytes = hex_text_to_bytes("0aFF", 4);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0x0a);
    EXPECT_EQ(bytes[1], 0xff);
    free(bytes);
    // One character that is not a hexadecimal digit fails the whole conversion, so there is
    // nothing to free.
    EXPECT_EQ(hex_text_to_bytes("0g", 2), nullptr);

    char* hex = bytes_to_hex_text(mac, 6);
    EXPECT_STREQ(hex, "0211227c1e07");
    free(hex);

    std::vector<uint8_t> twenty(20, 0xab);
    char* dump = hex_dump_text(twenty.data(), twenty.size(), 16);
    std::string text(dump);
    free(dump);
    // Twenty bytes at 16 per row give rows of 16 and 4, and each row ends with a newline.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_EQ(text.substr(0, 6), "ab ab ");

    const uint8_t body[] = {'a', '\r', '\n', 'b'};
    char* printable = printable_body_text(body, sizeof body);
    // The carriage return becomes a space while the line feed stays.
    EXPECT_STREQ(printable, "a \nb");
    free(printable);

    char when[64];
    local_time_text(1500000000123456789ULL, when, sizeof when);
    // Only the fraction is compared, since the date and time before it depend on the machine's
    // time zone.
    EXPECT_EQ(std::string(when).substr(std::string(when).size() - 10), ".123456789");
}

// The byte count selects the form: 4 for IPv4, 16 for IPv6. A zone is accepted with the fe80
// address, which is then shortened and gets "%3"; with the 2001 address it gives empty text, as
// does a length of 3.
TEST(AirplayUtils, AddressTexts) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t zone;
        const char* text;
    } cases[] = {
        {{192, 168, 1, 2}, 0, "192.168.1.2"},
        {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         0,
         "2001:0db8:0000:0000:0000:0000:0000:0001"},
        {{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0},
         3,
         "fe80::1234:5678:9abc:def0%3"},
        {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 3, ""},
        {{1, 2, 3}, 0, ""},
    };
    for (const Case& c : cases) {
        char text[64];
        address_to_text(c.bytes.data(), static_cast<int>(c.bytes.size()), c.zone, text,
                        sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(AirplayUtils, Sockets) {
    // Port 0 lets the system choose a free port, and the call writes the chosen number back.
    uint16_t port = 0;
    int s = sock_open_bound(&port, false, true);
    ASSERT_GE(s, 0);
    EXPECT_NE(port, 0);
    sock_close(s);

    sockaddr_in6 mapped{};
    mapped.sin6_family = AF_INET6;
    inet_pton(AF_INET6, "::ffff:192.168.1.2", &mapped.sin6_addr);
    int length = 0;
    // Starts nonzero so that the later check for 0 proves the call wrote it.
    uint32_t zone = 9;
    const uint8_t* raw =
        sock_raw_address(reinterpret_cast<const sockaddr*>(&mapped), &length, &zone);
    // An IPv4-mapped IPv6 address is reported as its four IPv4 bytes, not as 16.
    ASSERT_EQ(length, 4);
    EXPECT_EQ(zone, 0u);
    EXPECT_EQ(raw[0], 192);
    EXPECT_EQ(raw[3], 2);

    sockaddr_storage address{};
    // Host names are not looked up; only numeric text of the requested family parses, and success
    // returns the size of the socket address.
    EXPECT_EQ(sock_parse_numeric(AF_INET, "localhost", &address, sizeof address), -1);
    EXPECT_EQ(sock_parse_numeric(AF_INET, "127.0.0.1", &address, sizeof address),
              static_cast<int>(sizeof(sockaddr_in)));
    EXPECT_EQ(sock_parse_numeric(AF_INET6, "127.0.0.1", &address, sizeof address), -1);
    EXPECT_EQ(sock_parse_numeric(AF_UNIX, "127.0.0.1", &address, sizeof address), -1);
    EXPECT_NE(std::string(socket_error_text(ECONNREFUSED)), "");
}

TEST(AirplayUtils, FieldReadersAndNtpTimestamps) {
    const uint8_t le[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(read_u32_le(le, 0), 0x04030201u);
    EXPECT_EQ(read_u64_le(le, 0), 0x0807060504030201ull);
    EXPECT_EQ(read_u32_be(le, 0), 0x01020304u);
    EXPECT_EQ(read_u16_be(le, 2), 0x0304);
    uint8_t floatBytes[4];
    float value = 1920.0f;
    memcpy(floatBytes, &value, 4);
    EXPECT_EQ(read_float_le(floatBytes, 0), 1920.0f);

    uint8_t field[8];
    ntp_field_from_ns(field, 0, 0);
    // NTP counts seconds from 1900, so the Unix epoch is stored as 2208988800.
    EXPECT_EQ(read_u32_be(field, 0), 2208988800u);
    EXPECT_EQ(read_u32_be(field, 4), 0u);
    EXPECT_EQ(ntp_field_to_ns(field, 0), 0);
    ntp_field_from_ns(field, 0, 1700000000500000000ULL);
    // The second word counts fractions of 2^32, so half a second is 0x80000000.
    EXPECT_EQ(read_u32_be(field, 4), 0x80000000u);
    EXPECT_NEAR(static_cast<double>(ntp_field_to_ns(field, 0)), 1700000000500000000.0, 1.0);
}

}  // namespace
}  // namespace airplay
