#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mdns {

// One question of a received message that the responder should consider.
struct DnsQuestion {
    uint16_t type = 0;
    uint16_t questionClass = 0;  // as received, with the unicast-response bit
    std::size_t nameOffset = 0;  // offset of the question name in the message
};

struct ParsedQuery {
    uint16_t id = 0;
    uint16_t flags = 0;
    std::vector<DnsQuestion> questions;  // the ones handed on for answering
};

// Reads the questions of one received datagram the way the responder's listen
// routine does: a question for the DNS-SD service-type enumeration name in a
// message whose flags are not 0 is skipped; a malformed name, a truncated
// question or a class other than IN or ANY ends the question section. The
// answer, authority and additional sections are not used. Pure; any input is
// safe. Returns nothing when the header itself is incomplete.
std::optional<ParsedQuery> parseQueryMessage(std::span<const uint8_t> message);

// Decodes the name at `offset` into dotted text ("a.b.local."), following
// compression pointers. At most 256 bytes are kept (a longer name is cut).
// Nothing when the name is the root, a label or pointer leads outside the
// message, more than 16 pointers follow one another, or it has more than 64
// labels.
std::optional<std::string> decodeDnsName(std::span<const uint8_t> message, std::size_t offset);

// Skips the name at `offset`; the offset after it, or nothing when malformed.
std::optional<std::size_t> skipDnsName(std::span<const uint8_t> message, std::size_t offset);

}  // namespace mdns
