#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mdns/responder/DnsRecord.h"
#include "mdns/responder/HostIdentity.h"

namespace mdns {

// One registered service.
struct ResponderService {
    std::string type;        // completed type, ends in "local."
    std::string instance;    // stored instance name; with the type the record's key
    std::string targetHost;  // the identity's host name
    uint16_t port = 0;
    std::vector<TxtItem> txtItems;
    uint32_t ttl = 120;
};

// The local address of the socket a message goes out on (A or AAAA data).
struct LocalAddress {
    bool isIpv6 = false;
    std::array<uint8_t, 16> bytes{};
};

// One message to hand to the writer.
struct OutgoingMessage {
    std::vector<DnsRecord> answer;
    std::vector<DnsRecord> additional;
    uint32_t defaultTtl = 60;
};

constexpr uint32_t kHostRecordTtl = 120;

// The instance name that goes on the wire: for "_airplay._tcp" the instance
// label + "." + type; for "_raop._tcp" MAC + "@" + label (cut to one 63-byte
// label at a character boundary) + "." + type; otherwise the stored name.
std::string wireInstanceName(const ResponderService& service, const HostIdentity& identity,
                             const std::string& instanceLabel);

// The messages that answer one question (name decoded to dotted text, exact
// byte comparisons) asked on a socket with the given local address.
std::vector<OutgoingMessage> answerQuestion(std::string_view questionName, uint16_t questionType,
                                            const std::vector<ResponderService>& services,
                                            const HostIdentity& identity,
                                            const std::string& instanceLabel,
                                            const LocalAddress& local);

// Per service: PTR, SRV and TXT messages, each with the host address record.
std::vector<OutgoingMessage> announcementMessages(const std::vector<ResponderService>& services,
                                                  const HostIdentity& identity,
                                                  const std::string& instanceLabel,
                                                  const LocalAddress& local);

// Per service: PTR and SRV messages with TTL 0, each with the host address
// record with TTL 0.
std::vector<OutgoingMessage> goodbyeMessages(const std::vector<ResponderService>& services,
                                             const HostIdentity& identity,
                                             const std::string& instanceLabel,
                                             const LocalAddress& local);

}  // namespace mdns
