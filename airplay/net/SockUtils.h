#pragma once

// Socket helpers and fixed-width field readers of the AirPlay library
// (POSIX sockets). Failures return -1 and leave errno set for the caller's
// log line (socket_error_text).

#include <cstddef>
#include <cstdint>

struct sockaddr;

namespace airplay {

// Kept for the library's start/stop pairing; POSIX sockets need no start-up.
int sock_library_start();
void sock_library_stop();

// Bound TCP (or UDP) socket of the IPv4 or IPv6 family with address reuse on,
// on *port (0: any); writes the bound port back; close-on-exec. -1 on
// failure.
int sock_open_bound(uint16_t* port, bool ipv6, bool udp);
// Numeric address text of the family (AF_INET / AF_INET6) into a socket
// address buffer; its length, or -1.
int sock_parse_numeric(int family, const char* text, void* buffer, size_t capacity);
// Raw bytes of an address inside a socket address; IPv4-mapped IPv6 gives the
// four IPv4 bytes. Length 0 and none for other families.
const uint8_t* sock_raw_address(const struct sockaddr* address, int* length, uint32_t* zoneId);
// True when both addresses name the same host (the raw address bytes of
// sock_raw_address; ports and zones are not compared).
bool sock_same_host(const struct sockaddr* a, const struct sockaddr* b);
// The system text of an error code (process-wide buffer, next call overwrites).
const char* socket_error_text(int code);
int sock_close(int socket);

uint32_t read_u32_le(const uint8_t* buffer, size_t offset);
uint64_t read_u64_le(const uint8_t* buffer, size_t offset);
float read_float_le(const uint8_t* buffer, size_t offset);
uint32_t read_u32_be(const uint8_t* buffer, size_t offset);
uint16_t read_u16_be(const uint8_t* buffer, size_t offset);
void write_u32_be(uint8_t* buffer, size_t offset, uint32_t value);
void write_u16_be(uint8_t* buffer, size_t offset, uint16_t value);
// NTP timestamp (seconds since 1900 and binary fraction, big-endian) <-> ns
// since 1970.
int64_t ntp_field_to_ns(const uint8_t* buffer, size_t offset);
void ntp_field_from_ns(uint8_t* buffer, size_t offset, uint64_t timeNs);

constexpr uint64_t kNtpEpochOffsetSeconds = 2208988800ULL;

}  // namespace airplay
