// Feeds arbitrary datagrams through the listen routine's parser and the
// answer path (decode, choose answers, write the messages).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "mdns/responder/DnsMessageWriter.h"
#include "mdns/responder/DnsQueryParser.h"
#include "mdns/responder/HostIdentity.h"
#include "mdns/responder/ResponderMessages.h"

// Treats the input as one query datagram and, for each question whose name decodes, writes out the
// messages the responder would answer with. The results are thrown away: the run looks for crashes
// and sanitizer reports, not for wrong answers. Identity, label and the two services are static,
// so they are built on the first call and stay the same for later inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const mdns::HostIdentity identity = mdns::makeHostIdentity(std::nullopt, std::nullopt);
    static const std::string label = mdns::makeInstanceLabel(std::string("fuzz"));
    static const std::vector<mdns::ResponderService> services = [] {
        mdns::ResponderService s;
        s.type = "_airplay._tcp.local.";
        s.instance = identity.name + "." + s.type;
        s.targetHost = identity.host;
        s.port = 35101;
        s.txtItems = {{"a", "1"}};
        mdns::ResponderService r = s;
        r.type = "_raop._tcp.local.";
        return std::vector<mdns::ResponderService>{s, r};
    }();
    std::span<const uint8_t> message(data, size);
    auto query = mdns::parseQueryMessage(message);
    if (!query) {
        return 0;
    }
    std::vector<uint8_t> out;
    for (const mdns::DnsQuestion& q : query->questions) {
        // The whole message is passed along with the offset because a compressed name can point
        // back to earlier bytes. A bad name skips just its own question.
        auto name = mdns::decodeDnsName(message, q.nameOffset);
        if (!name) {
            continue;
        }
        for (const auto& m :
             mdns::answerQuestion(*name, q.type, services, identity, label, mdns::LocalAddress{})) {
            mdns::writeResponseMessage(m.answer, m.additional, mdns::kClassIn, m.defaultTtl, out);
        }
    }
    return 0;
}
