/*
 * Turns the bytes of a DNS message into records that tests can compare, and builds queries in the
 * other direction. decodeResponse() walks the message once through a Reader, whose position and ok
 * flag are shared by its methods, so the sections must be read in wire order. Errors are not
 * reported one by one: they clear ok, and the final check discards the whole message.
 */
#include "TestDnsDecoder.h"

#include <arpa/inet.h>

namespace mdnstest {
namespace {

// ok is cleared on an error and not set again, so a caller can do several reads and test it once.
// The message is held by reference and must outlive the Reader.
struct Reader {
    const std::vector<uint8_t>& m;
    std::size_t pos = 0;
    bool ok = true;

    uint16_t u16() {
        if (pos + 2 > m.size()) {
            ok = false;
            return 0;
        }
        // Network byte order, high byte first: 01 2C gives 300.
        uint16_t v = static_cast<uint16_t>((m[pos] << 8) | m[pos + 1]);
        pos += 2;
        return v;
    }
    uint32_t u32() {
        // The high half is read in a statement of its own, which fixes the order of the two reads.
        uint32_t hi = u16();
        return (hi << 16) | u16();
    }
    // Each label is followed by a dot, so the root name comes back as an empty string. p follows
    // the name wherever it leads, while pos ends just behind the bytes the name takes up in place.
    std::string name() {
        std::string out;
        std::size_t p = pos;
        bool jumped = false;
        // Bounds the walk, so compression pointers that form a loop end in an error instead of
        // running forever.
        for (int guard = 0; guard < 128; ++guard) {
            if (p >= m.size()) {
                ok = false;
                return out;
            }
            uint8_t len = m[p];
            if ((len & 0xC0) == 0xC0) {
                if (p + 1 >= m.size()) {
                    ok = false;
                    return out;
                }
                // Just the first pointer decides where reading resumes. With C0 0C at offset 40,
                // pos becomes 42 and the name goes on at offset 12.
                if (!jumped) {
                    pos = p + 2;
                }
                jumped = true;
                p = static_cast<std::size_t>(((len & 0x3F) << 8) | m[p + 1]);
                continue;
            }
            if (len == 0) {
                if (!jumped) {
                    pos = p + 1;
                }
                return out;
            }
            if (p + 1 + len > m.size()) {
                ok = false;
                return out;
            }
            out.append(reinterpret_cast<const char*>(&m[p + 1]), len);
            out.push_back('.');
            p += 1 + len;
        }
        ok = false;
        return out;
    }
    DecodedRecord record() {
        DecodedRecord r;
        r.name = name();
        r.type = u16();
        r.recordClass = u16();
        r.ttl = u32();
        uint16_t len = u16();
        std::size_t end = pos + len;
        // Checked before the data is touched, so the cases below start with a data range that lies
        // inside the message.
        if (!ok || end > m.size()) {
            ok = false;
            return r;
        }
        switch (r.type) {
            case 12:
                r.target = name();
                break;
            case 33:
                r.priority = u16();
                r.weight = u16();
                r.port = u16();
                r.target = name();
                break;
            case 16:
                // Each string has a length byte in front: 03 61 3D 31 yields "a=1" and moves pos
                // by 4.
                while (pos < end) {
                    uint8_t n = m[pos];
                    if (pos + 1 + n > end) {
                        ok = false;
                        break;
                    }
                    r.txt.emplace_back(reinterpret_cast<const char*>(&m[pos + 1]), n);
                    pos += 1 + n;
                }
                break;
            case 1:
            case 28: {
                char text[INET6_ADDRSTRLEN] = {};
                // inet_ntop takes no input length, so the record must hold exactly the 4 or 16
                // bytes it will read.
                if (len != (r.type == 1 ? 4 : 16)) {
                    ok = false;
                    break;
                }
                inet_ntop(r.type == 1 ? AF_INET : AF_INET6, &m[pos], text, sizeof(text));
                r.address = text;
                pos += len;
                break;
            }
            default:
                break;
        }
        // The data must be used up exactly. A type without a case above passes only when its data
        // is empty, so a new type needs its own case.
        if (pos != end) {
            ok = false;
        }
        pos = end;
        return r;
    }
};

}  // namespace

std::optional<DecodedMessage> decodeResponse(const std::vector<uint8_t>& message) {
    Reader r{message};
    DecodedMessage d;
    d.id = r.u16();
    d.flags = r.u16();
    for (uint16_t& c : d.counts) {
        c = r.u16();
    }
    for (int i = 0; i < d.counts[0] && r.ok; ++i) {
        r.name();
        r.u16();
        r.u16();
    }
    for (int i = 0; i < d.counts[1] && r.ok; ++i) {
        d.answers.push_back(r.record());
    }
    // Authority records are decoded just to check them and to reach the additional section; their
    // content is dropped.
    for (int i = 0; i < d.counts[2] && r.ok; ++i) {
        r.record();
    }
    for (int i = 0; i < d.counts[3] && r.ok; ++i) {
        d.additional.push_back(r.record());
    }
    // Bytes left over behind the last counted record also make the message invalid.
    if (!r.ok || r.pos != message.size()) {
        return std::nullopt;
    }
    return d;
}

std::vector<uint8_t> buildQuery(const std::string& name, uint16_t type, uint16_t qclass,
                                uint16_t flags) {
    std::vector<uint8_t> m = {
        0x12, 0x34, static_cast<uint8_t>(flags >> 8), static_cast<uint8_t>(flags), 0, 1, 0, 0, 0, 0,
        0,    0};
    std::size_t start = 0;
    // "a.local" and "a.local." give the same bytes: 1, a, 5, local, then the closing 0. Labels
    // must stay within 63 bytes, as larger length bytes have another meaning in DNS.
    while (start < name.size()) {
        std::size_t dot = name.find('.', start);
        if (dot == std::string::npos) {
            dot = name.size();
        }
        m.push_back(static_cast<uint8_t>(dot - start));
        m.insert(m.end(), name.begin() + static_cast<long>(start),
                 name.begin() + static_cast<long>(dot));
        start = dot + 1;
    }
    m.push_back(0);
    m.push_back(static_cast<uint8_t>(type >> 8));
    m.push_back(static_cast<uint8_t>(type));
    m.push_back(static_cast<uint8_t>(qclass >> 8));
    m.push_back(static_cast<uint8_t>(qclass));
    return m;
}

}  // namespace mdnstest
