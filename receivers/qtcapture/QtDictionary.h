#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "receivers/qtcapture/QtMessages.h"

// The dictionaries inside the iPhone's format descriptors: records "dict"
// holding "keyv" records, each an index key ("idxk", a little-endian integer
// of at most 4 bytes read as 16 bits) and a value:
//
//   "bulv" one byte, 1 = true      "datv" a block of bytes
//   "strv" a string's bytes        "nmbv" a type byte and a number
//   "dict" a nested dictionary     "fdsc" a format descriptor (not read)
//
// Every record's own length is honoured and checked (8 <= length <= the
// bytes left), so a nested dictionary ends where its record ends and a value
// of an unknown kind is skipped by its length. Nesting deeper than
// kMaxDictionaryDepth is refused. Failures throw CableTruncation. Pure
// functions; no state, no threads.
namespace receivers::qtcapture {

inline constexpr int kMaxDictionaryDepth = 16;

// "nmbv": type 3 int32, 4 int64, 5 float32, 6 float64. `valid` is false for
// an unknown type.
struct NsNumber {
    std::uint8_t type = 0;
    std::int64_t integer = 0;
    double real = 0;
    bool valid = false;
};

struct QtEntry;
using IndexedEntries = std::vector<QtEntry>;

struct QtValue {
    enum class Kind { Empty, Bool, Bytes, Dictionary, FormatDescriptor, Number, String };
    Kind kind = Kind::Empty;
    bool boolean = false;
    std::vector<std::uint8_t> bytes;  // Bytes and String
    IndexedEntries entries;           // Dictionary
    NsNumber number;                  // Number

    // Out of line: an entry holds a value, so the members are defined once
    // QtEntry is complete.
    QtValue();
    ~QtValue();
    QtValue(const QtValue&);
    QtValue(QtValue&&) noexcept;
    QtValue& operator=(const QtValue&);
    QtValue& operator=(QtValue&&) noexcept;
};

// One (index key, value) pair of a dictionary.
struct QtEntry {
    std::uint16_t key = 0;
    QtValue value;
};

// Warnings a parse reports without failing (an unknown number type).
class ParseWarnings {
public:
    virtual ~ParseWarnings() = default;
    virtual void warning(const char* text) = 0;
};

// Reads the index-keyed dictionary at `offset` of `payload`. When a record
// tagged `expectedTag` starts there, its entries are read up to its end;
// otherwise entries are read from `offset` to the end of `payload`. `offset`
// ends after what was read.
IndexedEntries parseIndexDictionary(std::span<const std::uint8_t> payload, std::uint64_t& offset,
                                    std::uint32_t expectedTag, ParseWarnings* warnings,
                                    int depth = 0);

// Reads one value record at `offset`; `offset` ends after it.
QtValue parseValue(std::span<const std::uint8_t> payload, std::uint64_t& offset,
                   ParseWarnings* warnings, int depth = 0);

// The number in `bytes` (type byte first); `valid` false for an unknown type.
NsNumber parseNumber(std::span<const std::uint8_t> bytes);

// Reads the record header at `offset` and checks its length
// (8 <= length <= bytes left; `what` otherwise). Returns the length and tag.
std::pair<std::uint64_t, std::uint32_t> readRecordHeader(const CableReader& reader,
                                                         std::uint64_t offset, const char* what);

}  // namespace receivers::qtcapture
