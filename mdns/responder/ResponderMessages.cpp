/*
 * Turns the registered services and the host's identity into DNS messages, as plain records that
 * are not yet encoded. Small builders each make one kind of record, and three entry points group
 * them into answers to one question, announcements and goodbyes. These three take the instance
 * name from wireInstanceName, so a PTR's target and the SRV and TXT names agree byte for byte.
 * Nothing here keeps state between calls.
 */
#include "mdns/responder/ResponderMessages.h"

namespace mdns {
namespace {

// The name is the service type, which other hosts may share, and the target is this instance. SRV
// and TXT records must be named exactly like that target, or a client that follows it finds
// nothing.
DnsRecord ptrRecord(const ResponderService& s, const std::string& inst) {
    DnsRecord r;
    r.name = s.type;
    r.type = RecordType::PTR;
    r.recordClass = kClassIn;
    r.ttl = s.ttl;
    r.target = inst;
    return r;
}

DnsRecord srvRecord(const ResponderService& s, const std::string& inst) {
    DnsRecord r;
    r.name = inst;
    r.type = RecordType::SRV;
    r.recordClass = kClassIn;
    r.ttl = s.ttl;
    r.port = s.port;
    r.target = s.targetHost;
    return r;
}

// Makes one record for each item. A service without items still gets one, "txtvers" = "1", so the
// result is never empty and a TXT answer has at least one record.
std::vector<DnsRecord> txtRecords(const ResponderService& s, const std::string& inst) {
    std::vector<DnsRecord> records;
    auto add = [&](const TxtItem& item) {
        DnsRecord r;
        r.name = inst;
        r.type = RecordType::TXT;
        r.recordClass = kClassIn;
        r.ttl = s.ttl;
        r.txt = item;
        records.push_back(std::move(r));
    };
    if (s.txtItems.empty()) {
        add({"txtvers", "1"});
    }
    for (const TxtItem& item : s.txtItems) {
        add(item);
    }
    return records;
}

DnsRecord addressRecord(const std::string& host, const LocalAddress& local, uint32_t ttl) {
    DnsRecord r;
    r.name = host;
    r.type = local.isIpv6 ? RecordType::AAAA : RecordType::A;
    r.recordClass = kClassIn;
    r.ttl = ttl;
    r.address = local.bytes;
    return r;
}

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

}  // namespace

std::string wireInstanceName(const ResponderService& service, const HostIdentity& identity,
                             const std::string& instanceLabel) {
    std::string name;
    if (contains(service.type, "_airplay._tcp")) {
        name = instanceLabel + "." + service.type;
    } else if (contains(service.type, "_raop._tcp")) {
        name = cutUtf8(identity.mac + "@" + instanceLabel, kMaxLabelBytes) + "." + service.type;
    }
    return name.empty() ? service.instance : name;
}

// Each service is tested on its own, so two services of one type answer a PTR question with two
// messages. A question type not handled here gives an empty result, and so does an empty service
// list, even for the host's own name.
std::vector<OutgoingMessage> answerQuestion(std::string_view questionName, uint16_t questionType,
                                            const std::vector<ResponderService>& services,
                                            const HostIdentity& identity,
                                            const std::string& instanceLabel,
                                            const LocalAddress& local) {
    const auto type = static_cast<RecordType>(questionType);
    std::vector<OutgoingMessage> messages;
    for (const ResponderService& s : services) {
        const std::string inst = wireInstanceName(s, identity, instanceLabel);
        if ((type == RecordType::PTR || type == RecordType::ANY) && questionName == s.type) {
            OutgoingMessage m;
            m.answer.push_back(ptrRecord(s, inst));
            m.additional.push_back(srvRecord(s, inst));
            m.additional.push_back(addressRecord(identity.host, local, s.ttl));
            for (DnsRecord& txt : txtRecords(s, inst)) {
                m.additional.push_back(std::move(txt));
            }
            messages.push_back(std::move(m));
        }
        if (questionName == inst) {
            if (type == RecordType::SRV || type == RecordType::ANY) {
                OutgoingMessage m;
                m.answer.push_back(srvRecord(s, inst));
                m.additional.push_back(addressRecord(identity.host, local, s.ttl));
                messages.push_back(std::move(m));
            } else if (type == RecordType::TXT) {
                OutgoingMessage m;
                m.answer = txtRecords(s, inst);
                messages.push_back(std::move(m));
            }
        }
        if (questionName == identity.host) {
            // The socket has one local address, so an A question that comes in on an IPv6 socket
            // gets no answer here.
            const RecordType wanted = local.isIpv6 ? RecordType::AAAA : RecordType::A;
            if (type == wanted || type == RecordType::ANY) {
                OutgoingMessage m;
                m.answer.push_back(addressRecord(identity.host, local, kHostRecordTtl));
                messages.push_back(std::move(m));
            }
        }
    }
    return messages;
}

// Two services give six messages, in the order PTR, SRV, TXT for each service. The host record is
// the same for all of them, so it is built once and copied.
std::vector<OutgoingMessage> announcementMessages(const std::vector<ResponderService>& services,
                                                  const HostIdentity& identity,
                                                  const std::string& instanceLabel,
                                                  const LocalAddress& local) {
    std::vector<OutgoingMessage> messages;
    const DnsRecord host = addressRecord(identity.host, local, kHostRecordTtl);
    for (const ResponderService& s : services) {
        const std::string inst = wireInstanceName(s, identity, instanceLabel);
        OutgoingMessage ptr;
        ptr.answer.push_back(ptrRecord(s, inst));
        ptr.additional.push_back(host);
        OutgoingMessage srv;
        srv.answer.push_back(srvRecord(s, inst));
        srv.additional.push_back(host);
        OutgoingMessage txt;
        txt.answer = txtRecords(s, inst);
        txt.additional.push_back(host);
        messages.push_back(std::move(ptr));
        messages.push_back(std::move(srv));
        messages.push_back(std::move(txt));
    }
    return messages;
}

// In mDNS, TTL 0 tells listeners to drop a record. The host record gets it directly, and
// defaultTtl is lowered from 60 to 0 on each message. Two services give four messages, as TXT is
// left out.
std::vector<OutgoingMessage> goodbyeMessages(const std::vector<ResponderService>& services,
                                             const HostIdentity& identity,
                                             const std::string& instanceLabel,
                                             const LocalAddress& local) {
    std::vector<OutgoingMessage> messages;
    DnsRecord host = addressRecord(identity.host, local, 0);
    for (const ResponderService& s : services) {
        const std::string inst = wireInstanceName(s, identity, instanceLabel);
        OutgoingMessage ptr;
        ptr.answer.push_back(ptrRecord(s, inst));
        ptr.additional.push_back(host);
        ptr.defaultTtl = 0;
        OutgoingMessage srv;
        srv.answer.push_back(srvRecord(s, inst));
        srv.additional.push_back(host);
        srv.defaultTtl = 0;
        messages.push_back(std::move(ptr));
        messages.push_back(std::move(srv));
    }
    return messages;
}

}  // namespace mdns
