#pragma once

// An independent reader of DNS response messages for the tests: decodes what
// the responder sent so that the tests check the wire, not the writer's own
// view of it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mdnstest {

struct DecodedRecord {
    std::string name;
    uint16_t type = 0;
    uint16_t recordClass = 0;
    uint32_t ttl = 0;
    std::string target;  // PTR, SRV
    uint16_t priority = 0, weight = 0, port = 0;
    std::vector<std::string> txt;  // TXT strings
    std::string address;           // A/AAAA in text form
};

struct DecodedMessage {
    uint16_t id = 0, flags = 0;
    uint16_t counts[4] = {0, 0, 0, 0};
    std::vector<DecodedRecord> answers;
    std::vector<DecodedRecord> additional;
};

std::optional<DecodedMessage> decodeResponse(const std::vector<uint8_t>& message);

// Builds a one-question query.
std::vector<uint8_t> buildQuery(const std::string& name, uint16_t type, uint16_t qclass = 1,
                                uint16_t flags = 0);

}  // namespace mdnstest
