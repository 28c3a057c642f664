/*
 * Opens bound sockets, parses and compares host addresses, and converts fixed-width fields between
 * byte buffers and numbers. sock_same_host builds on sock_raw_address, which reduces an address to
 * its bare bytes, and the NTP conversions build on the big-endian 32-bit accessors. The accessors
 * work byte by byte, so offsets need no alignment; they check no bounds, so the caller must make
 * sure the whole field lies inside the buffer.
 */
#include "airplay/net/SockUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace airplay {

int sock_library_start() {
    return 0;
}

void sock_library_stop() {
}

int sock_close(int socket) {
    return socket >= 0 ? close(socket) : 0;
}

int sock_open_bound(uint16_t* port, bool ipv6, bool udp) {
    // Close-on-exec: a program started meanwhile must not keep the port
    // (a listener held by a child goes on taking connections after it is
    // closed here).
    int s = socket(ipv6 ? AF_INET6 : AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    if (s < 0) {
        return -1;
    }
    int one = 1;
    // Declared before the first goto, because C++ does not let a jump skip an initialised variable
    // that is still in scope at the label.
    sockaddr_storage address{};
    socklen_t length = 0;
    if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) < 0) {
        goto fail;
    }
    if (ipv6) {
        // The IPv4 listener owns the IPv4 side of the same port.
        setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        auto* a6 = reinterpret_cast<sockaddr_in6*>(&address);
        a6->sin6_family = AF_INET6;
        a6->sin6_addr = in6addr_any;
        a6->sin6_port = htons(*port);
        length = sizeof(sockaddr_in6);
    } else {
        auto* a4 = reinterpret_cast<sockaddr_in*>(&address);
        a4->sin_family = AF_INET;
        a4->sin_addr.s_addr = htonl(INADDR_ANY);
        a4->sin_port = htons(*port);
        length = sizeof(sockaddr_in);
    }
    if (bind(s, reinterpret_cast<sockaddr*>(&address), length) < 0) {
        goto fail;
    }
    // bind got the size of one family; getsockname needs the full capacity here. Asking back
    // matters when *port was 0, as the system then picked the port.
    length = sizeof address;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) < 0) {
        goto fail;
    }
    *port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                       : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    return s;
fail : {
    // close may change errno, and the caller needs the cause of the first failure.
    int saved = errno;
    close(s);
    errno = saved;
    return -1;
}
}

int sock_parse_numeric(int family, const char* text, void* buffer, size_t capacity) {
    if ((family != AF_INET && family != AF_INET6) || text == nullptr || buffer == nullptr) {
        return -1;
    }
    addrinfo hints{};
    hints.ai_family = family;
    // AI_NUMERICHOST keeps this from asking a name server. With no service given, the port in the
    // result is 0 and the caller fills it in.
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    addrinfo* result = nullptr;
    if (getaddrinfo(text, nullptr, &hints, &result) != 0) {
        return -1;
    }
    int length = -1;
    for (addrinfo* p = result; p != nullptr; p = p->ai_next) {
        if (p->ai_family == family && p->ai_addrlen <= capacity) {
            memcpy(buffer, p->ai_addr, p->ai_addrlen);
            length = static_cast<int>(p->ai_addrlen);
            break;
        }
    }
    freeaddrinfo(result);
    return length;
}

// An IPv4-mapped address shrinks to four bytes, so a client seen through an IPv6 socket matches
// the same client seen through an IPv4 one. An address of another family matches nothing, not even
// itself.
bool sock_same_host(const sockaddr* a, const sockaddr* b) {
    int lengthA = 0;
    int lengthB = 0;
    uint32_t zone = 0;
    const uint8_t* bytesA = sock_raw_address(a, &lengthA, &zone);
    const uint8_t* bytesB = sock_raw_address(b, &lengthB, &zone);
    return bytesA != nullptr && bytesB != nullptr && lengthA == lengthB &&
           memcmp(bytesA, bytesB, static_cast<size_t>(lengthA)) == 0;
}

// The result points into address and is valid only as long as that is.
const uint8_t* sock_raw_address(const sockaddr* address, int* length, uint32_t* zoneId) {
    *zoneId = 0;
    if (address->sa_family == AF_INET) {
        *length = 4;
        return reinterpret_cast<const uint8_t*>(
            &reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
    }
    if (address->sa_family == AF_INET6) {
        auto* a6 = reinterpret_cast<const sockaddr_in6*>(address);
        const uint8_t* bytes = a6->sin6_addr.s6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&a6->sin6_addr)) {
            *length = 4;
            return bytes + 12;
        }
        *length = 16;
        *zoneId = a6->sin6_scope_id;
        return bytes;
    }
    *length = 0;
    return nullptr;
}

const char* socket_error_text(int code) {
    static char text[256];
    const char* message = strerror_r(code, text, sizeof text);
    // The GNU strerror_r may return a string of its own and leave text untouched, so it is copied
    // over.
    if (message != text) {
        snprintf(text, sizeof text, "%s", message);
    }
    char* newline = strchr(text, '\n');
    if (newline != nullptr) {
        *newline = '\0';
    }
    return text;
}

uint32_t read_u32_le(const uint8_t* b, size_t o) {
    return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 |
           uint32_t(b[o + 3]) << 24;
}

uint64_t read_u64_le(const uint8_t* b, size_t o) {
    return uint64_t(read_u32_le(b, o)) | uint64_t(read_u32_le(b, o + 4)) << 32;
}

float read_float_le(const uint8_t* b, size_t o) {
    uint32_t bits = read_u32_le(b, o);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t read_u32_be(const uint8_t* b, size_t o) {
    return uint32_t(b[o]) << 24 | uint32_t(b[o + 1]) << 16 | uint32_t(b[o + 2]) << 8 |
           uint32_t(b[o + 3]);
}

uint16_t read_u16_be(const uint8_t* b, size_t o) {
    return static_cast<uint16_t>(b[o] << 8 | b[o + 1]);
}

void write_u32_be(uint8_t* b, size_t o, uint32_t v) {
    b[o] = uint8_t(v >> 24);
    b[o + 1] = uint8_t(v >> 16);
    b[o + 2] = uint8_t(v >> 8);
    b[o + 3] = uint8_t(v);
}

void write_u16_be(uint8_t* b, size_t o, uint16_t v) {
    b[o] = uint8_t(v >> 8);
    b[o + 1] = uint8_t(v);
}

// The fraction counts units of 2^-32 second: 0x80000000 gives 500000000 ns. The product stays
// below 2^62, so 64 bits hold it. Times before 1970 come out negative.
int64_t ntp_field_to_ns(const uint8_t* b, size_t o) {
    uint64_t seconds = read_u32_be(b, o);
    uint64_t fraction = read_u32_be(b, o + 4);
    return (static_cast<int64_t>(seconds) - static_cast<int64_t>(kNtpEpochOffsetSeconds)) *
               1000000000LL +
           static_cast<int64_t>((fraction * 1000000000ULL) >> 32);
}

// Both directions round down, so a round trip can lose a nanosecond: 1 ns becomes fraction 4,
// which reads back as 0.
void ntp_field_from_ns(uint8_t* b, size_t o, uint64_t t) {
    uint32_t seconds = static_cast<uint32_t>(t / 1000000000ULL + kNtpEpochOffsetSeconds);
    uint32_t fraction = static_cast<uint32_t>(((t % 1000000000ULL) << 32) / 1000000000ULL);
    write_u32_be(b, o, seconds);
    write_u32_be(b, o + 4, fraction);
}

}  // namespace airplay
