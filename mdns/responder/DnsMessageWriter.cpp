/*
 * Serializes records into DNS wire format through MessageBuffer, which appends to the caller's
 * vector and keeps a failure flag instead of returning errors. writeResponseMessage sorts the
 * additional records into TXT and others, writes the header with its final counts and then the
 * records, and looks at the flag once at the end. A record's length field is written as 0 and
 * patched after its data, because name compression makes the size unknown beforehand. The table of
 * written suffixes belongs to the buffer, so later records can point into earlier ones.
 */
#include "mdns/responder/DnsMessageWriter.h"

#include <cstring>

namespace mdns {
namespace {

// Appends big-endian fields and compressed names to a bounded buffer; every
// write past the 2048-byte limit marks the message as failed.
class MessageBuffer {
public:
    // Compression offsets count from the start of the message, so the vector must begin empty.
    explicit MessageBuffer(std::vector<uint8_t>& out) : out_(out) { out_.clear(); }

    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    std::size_t size() const { return out_.size(); }

    void put8(uint8_t v) {
        // Exactly 2048 bytes still fit. Once a write is refused the flag stays false, even if a
        // shorter later write succeeds.
        if (out_.size() + 1 > kMaxMessageBytes) {
            ok_ = false;
            return;
        }
        out_.push_back(v);
    }
    void put16(uint16_t v) {
        put8(static_cast<uint8_t>(v >> 8));
        put8(static_cast<uint8_t>(v));
    }
    void put32(uint32_t v) {
        put16(static_cast<uint16_t>(v >> 16));
        put16(static_cast<uint16_t>(v));
    }
    void putBytes(const void* data, std::size_t n) {
        if (out_.size() + n > kMaxMessageBytes) {
            ok_ = false;
            return;
        }
        const auto* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + n);
    }
    void patch16(std::size_t at, uint16_t v) {
        // After a failed write the placeholder may not be there, so a position past the end is
        // ignored.
        if (at + 2 <= out_.size()) {
            out_[at] = static_cast<uint8_t>(v >> 8);
            out_[at + 1] = static_cast<uint8_t>(v);
        }
    }

    // Writes a name label by label; a suffix already written (exact bytes)
    // becomes a compression pointer.
    void putName(std::string_view name) {
        std::vector<std::string_view> labels;
        if (!splitDnsName(name, labels)) {
            ok_ = false;
            return;
        }
        // With "a.local." at offset 12, "local." starts at 14. Writing "b.local." then puts out
        // the label "b" and the pointer 0xC00E.
        for (std::size_t i = 0; i < labels.size(); ++i) {
            std::string suffix = joinFrom(labels, i);
            for (const auto& [written, offset] : suffixes_) {
                if (written == suffix) {
                    put16(static_cast<uint16_t>(0xC000 | offset));
                    return;
                }
            }
            // A pointer has 14 bits for the offset. The suffix is noted before its label is
            // written, because the pointer must lead to the length byte.
            if (out_.size() < 0x3FFF) {
                suffixes_.emplace_back(std::move(suffix), static_cast<uint16_t>(out_.size()));
            }
            put8(static_cast<uint8_t>(labels[i].size()));
            putBytes(labels[i].data(), labels[i].size());
        }
        // Reached only when no pointer ended the name; an empty name becomes this single root
        // byte.
        put8(0);
    }

private:
    // Puts a dot after each label, so "local" and "local." give the same key.
    static std::string joinFrom(const std::vector<std::string_view>& labels, std::size_t from) {
        std::string s;
        for (std::size_t i = from; i < labels.size(); ++i) {
            s.append(labels[i]);
            s.push_back('.');
        }
        return s;
    }

    std::vector<uint8_t>& out_;
    bool ok_ = true;
    std::vector<std::pair<std::string, uint16_t>> suffixes_;
};

uint16_t wireClass(const DnsRecord& r, uint16_t defaultClass) {
    uint16_t c = r.recordClass != 0 ? r.recordClass : defaultClass;
    // Drops all bits but IN and cache-flush, so ANY (255) goes out as 1.
    c &= (kCacheFlushBit | kClassIn);
    // Cache-flush tells receivers to discard other records of the same name and type, but several
    // instances may share one PTR name.
    if (r.type == RecordType::PTR) {
        c &= static_cast<uint16_t>(~kCacheFlushBit);
    }
    return c;
}

// A default of 0 overrides the record's own TTL, which lets one call withdraw all its records: TTL
// 120 with default 0 gives 0, while TTL 0 with default 120 gives 120.
uint32_t wireTtl(const DnsRecord& r, uint32_t defaultTtl) {
    return (r.ttl == 0 || defaultTtl == 0) ? defaultTtl : r.ttl;
}

void putRecordHeader(MessageBuffer& b, const DnsRecord& r, uint16_t defaultClass,
                     uint32_t defaultTtl) {
    b.putName(r.name);
    b.put16(static_cast<uint16_t>(r.type));
    b.put16(wireClass(r, defaultClass));
    b.put32(wireTtl(r, defaultTtl));
}

// Needs at least one item, since the first supplies the name, class and TTL for all.
void putTxtRecord(MessageBuffer& b, std::span<const DnsRecord* const> items, uint16_t defaultClass,
                  uint32_t defaultTtl) {
    putRecordHeader(b, *items.front(), defaultClass, defaultTtl);
    std::size_t lengthAt = b.size();
    b.put16(0);
    std::size_t start = b.size();
    for (const DnsRecord* item : items) {
        // The 1 is for the "=": key "a" and value "bc" give length 4, then "a=bc". The limit keeps
        // the length within its single byte.
        std::size_t n = item->txt.key.size() + 1 + item->txt.value.size();
        if (n > kMaxTxtStringBytes) {
            b.fail();
            return;
        }
        b.put8(static_cast<uint8_t>(n));
        b.putBytes(item->txt.key.data(), item->txt.key.size());
        b.put8('=');
        b.putBytes(item->txt.value.data(), item->txt.value.size());
    }
    b.patch16(lengthAt, static_cast<uint16_t>(b.size() - start));
}

void putOtherRecord(MessageBuffer& b, const DnsRecord& r, uint16_t defaultClass,
                    uint32_t defaultTtl) {
    putRecordHeader(b, r, defaultClass, defaultTtl);
    std::size_t lengthAt = b.size();
    b.put16(0);
    std::size_t start = b.size();
    switch (r.type) {
        case RecordType::PTR:
            b.putName(r.target);
            break;
        case RecordType::SRV:
            b.put16(r.priority);
            b.put16(r.weight);
            b.put16(r.port);
            b.putName(r.target);
            break;
        case RecordType::A:
            b.putBytes(r.address.data(), 4);
            break;
        case RecordType::AAAA:
            b.putBytes(r.address.data(), 16);
            break;
        default:
            // TXT has its own writer, and ANY is a question type with no data to send.
            b.fail();
            return;
    }
    b.patch16(lengthAt, static_cast<uint16_t>(b.size() - start));
}

}  // namespace

// The labels are views into `name`, so its text must outlive them.
bool splitDnsName(std::string_view name, std::vector<std::string_view>& labels) {
    labels.clear();
    // Starts at 1 for the closing root byte; each label adds its length byte. "a.local." counts 1
    // + 2 + 6 = 9.
    std::size_t wire = 1;
    std::size_t pos = 0;
    while (pos < name.size()) {
        std::size_t dot = name.find('.', pos);
        std::size_t end = dot == std::string_view::npos ? name.size() : dot;
        std::size_t len = end - pos;
        if (len == 0 || len > kMaxLabelBytes) {
            return false;
        }
        labels.push_back(name.substr(pos, len));
        wire += len + 1;
        if (dot == std::string_view::npos) {
            break;
        }
        // After a final dot this equals the size and ends the loop, so a trailing dot adds no
        // empty label.
        pos = dot + 1;
    }
    return wire <= 255;
}

bool writeResponseMessage(std::span<const DnsRecord> answer, std::span<const DnsRecord> additional,
                          uint16_t defaultClass, uint32_t defaultTtl, std::vector<uint8_t>& out) {
    // The header states one answer unconditionally, so a message without one cannot be written.
    if (answer.empty()) {
        out.clear();
        return false;
    }
    std::vector<const DnsRecord*> additionalTxt;
    std::vector<const DnsRecord*> additionalOther;
    for (const DnsRecord& r : additional) {
        (r.type == RecordType::TXT ? additionalTxt : additionalOther).push_back(&r);
    }
    MessageBuffer b(out);
    b.put16(0);       // ID
    b.put16(0x8400);  // response, authoritative
    b.put16(0);       // questions
    b.put16(1);       // answers
    b.put16(0);       // authority
    // All additional TXT items share one resource record and so count once: two SRV and three TXT
    // give 3.
    b.put16(static_cast<uint16_t>(additionalOther.size() + (additionalTxt.empty() ? 0 : 1)));

    // With a TXT record first, the whole span is folded into one resource record, so it must hold
    // only TXT records of one name.
    if (answer.front().type == RecordType::TXT) {
        std::vector<const DnsRecord*> items;
        for (const DnsRecord& r : answer) {
            items.push_back(&r);
        }
        putTxtRecord(b, items, defaultClass, defaultTtl);
    } else {
        putOtherRecord(b, answer.front(), defaultClass, defaultTtl);
    }
    for (const DnsRecord* r : additionalOther) {
        putOtherRecord(b, *r, defaultClass, defaultTtl);
    }
    if (!additionalTxt.empty()) {
        putTxtRecord(b, additionalTxt, defaultClass, defaultTtl);
    }
    if (!b.ok()) {
        // Removes the partial message so that a caller cannot send it.
        out.clear();
        return false;
    }
    return true;
}

}  // namespace mdns
