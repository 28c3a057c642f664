/*
 * Parses tagged, length-prefixed records into dictionaries with integer keys.
 * parseIndexDictionary() walks the entries and has parseValue() read each value, which calls back
 * into it, one level deeper, for a nested dictionary. Both work on one payload and advance the
 * caller's offset past what they read. Data that does not fit ends the whole parse with
 * CableTruncation, while unknown value tags are skipped by their length.
 */
#include "receivers/qtcapture/QtDictionary.h"

#include <algorithm>
#include <bit>

namespace receivers::qtcapture {

// A QtValue holds entries that in turn hold QtValues, so these members are defined where both
// types are complete.
QtValue::QtValue() = default;
QtValue::~QtValue() = default;
QtValue::QtValue(const QtValue&) = default;
QtValue::QtValue(QtValue&&) noexcept = default;
QtValue& QtValue::operator=(const QtValue&) = default;
QtValue& QtValue::operator=(QtValue&&) noexcept = default;

// The length counts its own 8-byte header, so 12 means 4 bytes of payload. A length below 8 or one
// reaching past the payload throws. The caller's offset is passed by value and does not move.
std::pair<std::uint64_t, std::uint32_t> readRecordHeader(const CableReader& reader,
                                                         std::uint64_t offset, const char* what) {
    reader.require(offset, kRecordHeaderSize, what);
    const std::uint64_t length = reader.u32(offset, what);
    if (length < kRecordHeaderSize || !reader.fits(offset, length)) {
        throw CableTruncation(what);
    }
    return {length, reader.u32(offset + 4, what)};
}

namespace {

// The header at `offset` when it carries `expectedTag` (then `end` is the
// record's end and `offset` moves past the header); otherwise nothing moves
// and `end` is the end of the payload.
bool enterIfTagged(const CableReader& reader, std::uint64_t& offset, std::uint64_t& end,
                   std::uint32_t expectedTag, const char* what) {
    reader.require(offset, kRecordHeaderSize, what);
    // The tag is compared before the length is judged, so a record with another tag is left whole
    // for the caller to read.
    if (reader.u32(offset + 4, what) != expectedTag) {
        end = reader.size();
        return false;
    }
    const auto [length, tag] = readRecordHeader(reader, offset, what);
    end = offset + length;
    offset += kRecordHeaderSize;
    return true;
}

constexpr char kTlvHeader[] = "truncated Apple descriptor TLV header";

}  // namespace

// The first byte selects the type and the value starts at byte 1. Empty input or an unknown type
// does not throw: the result is returned without valid being set.
NsNumber parseNumber(std::span<const std::uint8_t> bytes) {
    NsNumber n;
    if (bytes.empty()) {
        return n;
    }
    n.type = bytes[0];
    const CableReader reader(bytes);
    switch (n.type) {
        case 3:
            // The cast to a signed 32-bit type comes before widening, so 0xFFFFFFFF becomes -1 and
            // not 4294967295.
            n.integer = static_cast<std::int32_t>(reader.u32(1, "truncated Apple 32-bit number"));
            n.real = static_cast<double>(n.integer);
            n.valid = true;
            break;
        case 4:
            n.integer = static_cast<std::int64_t>(reader.u64(1, "truncated Apple 64-bit number"));
            n.real = static_cast<double>(n.integer);
            n.valid = true;
            break;
        case 5:
            // The four bytes are reinterpreted and not converted: 0x3F800000 gives 1.0.
            n.real = std::bit_cast<float>(reader.u32(1, "truncated Apple 32-bit number"));
            n.valid = true;
            break;
        case 6:
            n.real = reader.f64(1, "truncated Apple 64-bit number");
            n.valid = true;
            break;
        default:
            break;
    }
    return n;
}

// Expects offset at the value's header. The length is only read at first; the kinds that depend on
// it check it through body(), so that the error names the kind.
QtValue parseValue(std::span<const std::uint8_t> payload, std::uint64_t& offset,
                   ParseWarnings* warnings, int depth) {
    const CableReader reader(payload);
    const char* const headerText = "truncated Apple dictionary value header";
    reader.require(offset, kRecordHeaderSize, headerText);
    const std::uint64_t length = reader.u32(offset, headerText);
    const std::uint32_t tag = reader.u32(offset + 4, headerText);
    const std::uint64_t start = offset;
    offset += kRecordHeaderSize;
    // The value's payload: length - 8 bytes, checked per kind below with
    // the kind's own text.
    auto body = [&](const char* what) {
        // The lower bound must be tested before the subtraction below: a length of 5 minus 8 would
        // wrap to a huge unsigned number.
        if (length < kRecordHeaderSize || !reader.fits(start, length)) {
            throw CableTruncation(what);
        }
        return reader.span(offset, length - kRecordHeaderSize, what);
    };
    QtValue value;
    switch (tag) {
        case tag::kBulv:
            value.kind = QtValue::Kind::Bool;
            // Only the byte 1 means true; every other byte reads as false.
            value.boolean = reader.u8(offset, "truncated Apple boolean value") == 1;
            offset += 1;
            break;
        case tag::kDatv:
        case tag::kStrv: {
            const auto bytes = body(tag == tag::kDatv ? "truncated Apple data value"
                                                      : "truncated Apple string value");
            value.kind = tag == tag::kDatv ? QtValue::Kind::Bytes : QtValue::Kind::String;
            value.bytes.assign(bytes.begin(), bytes.end());
            offset += bytes.size();
            break;
        }
        case tag::kDict: {
            // Each nested dictionary costs further recursion, so the depth is checked before going
            // down and deep input cannot exhaust the stack.
            if (depth + 1 > kMaxDictionaryDepth) {
                throw CableTruncation("Apple dictionary nesting too deep");
            }
            // Goes back to the value's header, because parseIndexDictionary() enters the
            // dictionary record itself.
            offset = start;
            value.kind = QtValue::Kind::Dictionary;
            value.entries = parseIndexDictionary(payload, offset, tag::kDict, warnings, depth + 1);
            break;
        }
        case tag::kNmbv: {
            const auto bytes = body("truncated Apple number value");
            if (bytes.empty()) {
                throw CableTruncation("empty Apple number value");
            }
            const std::uint8_t type = bytes[0];
            // One type byte plus 4 or 8 bytes of value makes 5 or 9. The check is against this
            // record's own bytes, so a short number cannot borrow from the record after it.
            if ((type == 3 || type == 5) && bytes.size() < 5) {
                throw CableTruncation("truncated Apple 32-bit number");
            }
            if ((type == 4 || type == 6) && bytes.size() < 9) {
                throw CableTruncation("truncated Apple 64-bit number");
            }
            value.kind = QtValue::Kind::Number;
            value.number = parseNumber(bytes);
            // An unknown number type is not fatal: the value is kept with number.valid unset, and
            // a warning is given if the caller wants them.
            if (!value.number.valid && warnings != nullptr) {
                warnings->warning("Nsnumber error!");
            }
            offset += bytes.size();
            break;
        }
        case tag::kFdsc:
            // A format descriptor as a value is not read; its payload is
            // skipped by its length.
            value.kind = QtValue::Kind::FormatDescriptor;
            offset += body(headerText).size();
            break;
        default:
            offset += body(headerText).size();
            break;
    }
    return value;
}

// If the record at offset has another tag, the entries are read from there to the end of the
// payload. Entries keep their order of arrival, and repeated keys are all kept.
IndexedEntries parseIndexDictionary(std::span<const std::uint8_t> payload, std::uint64_t& offset,
                                    std::uint32_t expectedTag, ParseWarnings* warnings, int depth) {
    const CableReader reader(payload);
    std::uint64_t end = 0;
    enterIfTagged(reader, offset, end, expectedTag, kTlvHeader);
    IndexedEntries entries;
    // A single leftover byte ends the loop instead of being read as a truncated entry.
    while (offset + 1 < end) {
        std::uint64_t entryEnd = 0;
        // An entry without its own wrapper is read as a bare key and value; entryEnd is then the
        // end of the payload.
        const bool tagged = enterIfTagged(reader, offset, entryEnd, tag::kKeyv, kTlvHeader);
        const char* const keyText = "truncated Apple integer key";
        reader.require(offset, kRecordHeaderSize, keyText);
        const std::uint64_t keyLength = reader.u32(offset, keyText);
        if (reader.u32(offset + 4, keyText) != tag::kIdxk || keyLength < kRecordHeaderSize ||
            !reader.fits(offset, keyLength)) {
            throw CableTruncation(keyText);
        }
        const std::uint64_t keyBytes = keyLength - kRecordHeaderSize;
        if (keyBytes > 4) {
            throw CableTruncation("Apple integer key exceeds existing destination");
        }
        // The key is assembled from the lowest byte up: the bytes 02 01 give 0x0102, and a key
        // record with no bytes gives 0.
        std::uint32_t key = 0;
        for (std::uint64_t i = 0; i < keyBytes; ++i) {
            key |= static_cast<std::uint32_t>(reader.u8(offset + kRecordHeaderSize + i, keyText))
                   << (8 * i);
        }
        offset += keyLength;
        QtValue value = parseValue(payload, offset, warnings, depth);
        entries.push_back(QtEntry{static_cast<std::uint16_t>(key), std::move(value)});
        // Checked before the offset is set to the entry's end, which would hide a value that ran
        // past its record.
        if (offset > entryEnd) {
            throw CableTruncation(kTlvHeader);
        }
        // An entry ends where its record says, whatever its value read.
        if (tagged) {
            offset = entryEnd;
        }
        // An entry's length was only checked against the payload, so it may still reach beyond
        // this dictionary.
        if (offset > end) {
            throw CableTruncation(kTlvHeader);
        }
    }
    // Leaves the caller behind the whole dictionary, including a leftover byte the loop did not
    // read.
    offset = std::max(offset, end);
    return entries;
}

}  // namespace receivers::qtcapture
