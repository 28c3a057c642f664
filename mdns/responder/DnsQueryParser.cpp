/*
 * Reads the header and question section of a raw DNS datagram, checking lengths before it reads.
 * For each question parseQueryMessage decodes the name only to recognize the enumeration name, and
 * separately skips it to find the type and class. The result keeps the name's offset rather than
 * its text, so it is useful only together with the same message bytes.
 */
#include "mdns/responder/DnsQueryParser.h"

#include <cctype>

namespace mdns {
namespace {

constexpr std::size_t kMaxDecodedNameBytes = 256;
constexpr int kMaxPointerChain = 16;
constexpr int kMaxLabels = 64;
const char kServiceEnumerationName[] = "_services._dns-sd._udp.local.";

// The caller must have checked that both bytes lie inside the message.
uint16_t read16(std::span<const uint8_t> m, std::size_t at) {
    return static_cast<uint16_t>((m[at] << 8) | m[at + 1]);
}

bool equalsIgnoreCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

std::optional<std::size_t> skipDnsName(std::span<const uint8_t> m, std::size_t offset) {
    std::size_t pos = offset;
    int labels = 0;
    while (pos < m.size()) {
        uint8_t len = m[pos];
        if ((len & 0xC0) == 0xC0) {
            if (pos + 2 > m.size()) {
                return std::nullopt;
            }
            // A pointer ends the name where it stands, so a name consisting of C0 0C at offset 12
            // ends at 14.
            return pos + 2;
        }
        // The top bits 01 and 10 mark neither a plain label nor a pointer.
        if ((len & 0xC0) != 0) {
            return std::nullopt;
        }
        if (len == 0) {
            return pos + 1;
        }
        if (++labels > kMaxLabels) {
            return std::nullopt;
        }
        pos += 1 + static_cast<std::size_t>(len);
    }
    return std::nullopt;
}

std::optional<std::string> decodeDnsName(std::span<const uint8_t> m, std::size_t offset) {
    std::string name;
    std::size_t pos = offset;
    int pointers = 0;
    int labels = 0;
    for (;;) {
        if (pos >= m.size()) {
            return std::nullopt;
        }
        uint8_t len = m[pos];
        if ((len & 0xC0) == 0xC0) {
            if (pos + 2 > m.size() || ++pointers > kMaxPointerChain) {
                return std::nullopt;
            }
            // The low 14 bits are an offset from the message start: C0 0C gives 12.
            pos = static_cast<std::size_t>(((len & 0x3F) << 8) | m[pos + 1]);
            continue;
        }
        if ((len & 0xC0) != 0) {
            return std::nullopt;
        }
        if (len == 0) {
            break;
        }
        // Only pointers in a row are counted here. A loop that passes through labels is stopped by
        // the label limit instead.
        pointers = 0;
        if (++labels > kMaxLabels || pos + 1 + len > m.size()) {
            return std::nullopt;
        }
        name.append(reinterpret_cast<const char*>(&m[pos + 1]), len);
        name.push_back('.');
        pos += 1 + static_cast<std::size_t>(len);
    }
    if (name.empty()) {
        return std::nullopt;
    }
    if (name.size() > kMaxDecodedNameBytes) {
        // The cut can fall inside a label and drop the final dot.
        name.resize(kMaxDecodedNameBytes);
    }
    return name;
}

std::optional<ParsedQuery> parseQueryMessage(std::span<const uint8_t> m) {
    if (m.size() < 12) {
        return std::nullopt;
    }
    ParsedQuery query;
    query.id = read16(m, 0);
    query.flags = read16(m, 2);
    const uint16_t questionCount = read16(m, 4);
    std::size_t pos = 12;
    for (uint16_t q = 0; q < questionCount; ++q) {
        const std::size_t nameOffset = pos;
        bool enumeration = false;
        // A failed decode does not reject the question: the root name gives no text, yet
        // skipDnsName accepts it and the question is kept.
        std::optional<std::string> name = decodeDnsName(m, pos);
        if (name && equalsIgnoreCase(*name, kServiceEnumerationName)) {
            enumeration = true;
        }
        std::optional<std::size_t> after = skipDnsName(m, pos);
        // Type and class take 4 bytes. Questions already collected are still returned.
        if (!after || *after + 4 > m.size()) {
            break;
        }
        pos = *after;
        DnsQuestion question;
        question.type = read16(m, pos);
        question.questionClass = read16(m, pos + 2);
        question.nameOffset = nameOffset;
        pos += 4;
        // Masks off the unicast-response bit, so 0x8001 counts as IN.
        const uint16_t cls = question.questionClass & 0x7FFF;
        if (cls != 1 && cls != 255) {
            break;
        }
        if (enumeration && query.flags != 0) {
            continue;
        }
        query.questions.push_back(question);
    }
    return query;
}

}  // namespace mdns
