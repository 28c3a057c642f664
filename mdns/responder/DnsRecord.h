#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mdns {

// DNS resource record types the responder writes or asks about.
enum class RecordType : uint16_t {
    A = 1,
    PTR = 12,
    TXT = 16,
    AAAA = 28,
    SRV = 33,
    ANY = 255,
};

constexpr uint16_t kClassIn = 1;
constexpr uint16_t kClassAny = 255;
constexpr uint16_t kCacheFlushBit = 0x8000;
constexpr std::size_t kMaxMessageBytes = 2048;
constexpr std::size_t kMaxLabelBytes = 63;
constexpr std::size_t kMaxTxtStringBytes = 255;

// One key=value item of a TXT record; on the wire "key=value" (also with an
// empty value, so a bare key goes out as "key=").
struct TxtItem {
    std::string key;
    std::string value;
    bool operator==(const TxtItem&) const = default;
};

// One record to send. Names are dotted and end in ".". Class 0 and TTL 0 mean
// "the message default". A TXT record carries one item; several TXT records of
// one name are combined by the writer into one resource record.
struct DnsRecord {
    std::string name;
    RecordType type = RecordType::A;
    uint16_t recordClass = 0;
    uint32_t ttl = 0;
    std::string target;  // PTR and SRV
    uint16_t priority = 0;
    uint16_t weight = 0;
    uint16_t port = 0;
    TxtItem txt;
    std::array<uint8_t, 16> address{};  // A uses the first 4 bytes
};

}  // namespace mdns
