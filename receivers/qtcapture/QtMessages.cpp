/*
 * Turns bytes into protocol values and back, and builds the packets the PC sends. CableReader
 * checks each range before touching it, and its wider reads are put together from u32().
 * RecordWriter appends to a vector owned by the caller: begin() leaves a zero length, the payload
 * follows, and end() fills the length in once it is known. Records nest, so an inner one must be
 * ended before the one around it gets more content. The packet functions each fill a local vector
 * through a writer and return it, the whole packet being the outermost record.
 */
#include "receivers/qtcapture/QtMessages.h"

#include <bit>
#include <cstring>

namespace receivers::qtcapture {

// Works from the top byte down, so the letters come out in reading order: 0x70696E67 gives "ping".
// A byte outside 0x20..0x7E keeps the '?' already in its place, so the result is four printable
// characters.
std::string fourccText(std::uint32_t code) {
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(code >> (24 - 8 * i));
        if (c >= 0x20 && c < 0x7F) {
            text[static_cast<std::size_t>(i)] = static_cast<char>(c);
        }
    }
    return text;
}

// A zero count at an offset equal to the size passes, which lets span() return an empty view at
// the very end of the buffer.
void CableReader::require(std::uint64_t offset, std::uint64_t count, const char* what) const {
    if (!fits(offset, count)) {
        throw CableTruncation(what);
    }
}

std::uint8_t CableReader::u8(std::uint64_t offset, const char* what) const {
    require(offset, 1, what);
    return bytes_[offset];
}

std::uint32_t CableReader::u32(std::uint64_t offset, const char* what) const {
    require(offset, 4, what);
    const std::uint8_t* p = bytes_.data() + offset;
    // The casts come before the shifts because a byte would otherwise be promoted to signed int,
    // and one of 0x80 or more shifted by 24 would reach the sign bit. Bytes 14 00 00 00 give 20.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t CableReader::u64(std::uint64_t offset, const char* what) const {
    // Checks all 8 bytes first, so offset + 4 below is inside the buffer and cannot wrap.
    require(offset, 8, what);
    return static_cast<std::uint64_t>(u32(offset, what)) |
           (static_cast<std::uint64_t>(u32(offset + 4, what)) << 32);
}

double CableReader::f64(std::uint64_t offset, const char* what) const {
    // Reinterprets the bits rather than converting the number: 0x3FF0000000000000 reads as 1.0.
    return std::bit_cast<double>(u64(offset, what));
}

MediaTime CableReader::mediaTime(std::uint64_t offset, const char* what) const {
    // Fields lie at 0 (value), 8 (timescale), 12 (flags) and 16 (epoch), 24 bytes in all;
    // mediaTime() of the writer must keep the same order.
    require(offset, kMediaTimeSize, what);
    MediaTime t;
    t.value = static_cast<std::int64_t>(u64(offset, what));
    t.timescale = u32(offset + 8, what);
    t.flags = u32(offset + 12, what);
    t.epoch = static_cast<std::int64_t>(u64(offset + 16, what));
    return t;
}

std::span<const std::uint8_t> CableReader::span(std::uint64_t offset, std::uint64_t count,
                                                const char* what) const {
    require(offset, count, what);
    // The result is a view into the reader's bytes, valid only while the underlying buffer lives.
    return bytes_.subspan(offset, count);
}

void RecordWriter::u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void RecordWriter::u64(std::uint64_t v) {
    // The low half goes first, which together with u32() makes all eight bytes little-endian.
    u32(static_cast<std::uint32_t>(v));
    u32(static_cast<std::uint32_t>(v >> 32));
}

void RecordWriter::f64(double v) {
    u64(std::bit_cast<std::uint64_t>(v));
}

void RecordWriter::mediaTime(const MediaTime& t) {
    u64(static_cast<std::uint64_t>(t.value));
    u32(t.timescale);
    u32(t.flags);
    u64(static_cast<std::uint64_t>(t.epoch));
}

// Returns an index and not a pointer, since later appends may reallocate the vector.
std::size_t RecordWriter::begin(std::uint32_t tag) {
    const std::size_t start = out_.size();
    u32(0);
    u32(tag);
    return start;
}

void RecordWriter::end(std::size_t start) {
    // The length counts the 8 header bytes too: a "bulv" record with its one byte of payload gets
    // 9. It is patched in the byte order that u32() writes.
    const auto length = static_cast<std::uint32_t>(out_.size() - start);
    for (int i = 0; i < 4; ++i) {
        out_[start + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    }
}

// The text has no terminator; its size follows from the record length, so "Error" makes a 13-byte
// record.
void RecordWriter::stringKey(const std::string& key) {
    const std::size_t r = begin(tag::kStrk);
    text(key);
    end(r);
}

void RecordWriter::stringValue(const std::string& s) {
    const std::size_t r = begin(tag::kStrv);
    text(s);
    end(r);
}

void RecordWriter::boolValue(bool v) {
    const std::size_t r = begin(tag::kBulv);
    u8(v ? 1 : 0);
    end(r);
}

void RecordWriter::int32Value(std::int32_t v) {
    const std::size_t r = begin(tag::kNmbv);
    u8(3);
    u32(static_cast<std::uint32_t>(v));
    end(r);
}

void RecordWriter::float64Value(double v) {
    const std::size_t r = begin(tag::kNmbv);
    u8(6);
    f64(v);
    end(r);
}

// `b` must not point into the vector being written, because begin() and the insertion may move its
// storage.
void RecordWriter::dataValue(std::span<const std::uint8_t> b) {
    const std::size_t r = begin(tag::kDatv);
    bytes(b);
    end(r);
}

namespace {

// A reply: "rply", the correlation id, a zero word, then the payload that
// `fill` writes.
template <typename Fill>
std::vector<std::uint8_t> reply(std::uint64_t correlation, Fill fill) {
    std::vector<std::uint8_t> out;
    RecordWriter w(out);
    const std::size_t packet = w.begin(tag::kRply);
    w.u64(correlation);
    w.u32(0);
    fill(w);
    w.end(packet);
    return out;
}

// The device name the PC announces (key "Vorelin" of hpd1, the values of
// hpa1's "deviceUID" and "deviceName").
constexpr char kDeviceName[] = "Vorelin";

}  // namespace

std::vector<std::uint8_t> pingPacket() {
    std::vector<std::uint8_t> out;
    RecordWriter w(out);
    const std::size_t packet = w.begin(tag::kPing);
    w.u32(0);
    w.u32(1);
    w.end(packet);
    return out;
}

// One zero word after the 20 fixed bytes gives 24, the number in the name; reply28 likewise adds
// 8.
std::vector<std::uint8_t> reply24(std::uint64_t correlation) {
    return reply(correlation, [](RecordWriter& w) { w.u32(0); });
}

std::vector<std::uint8_t> reply28(std::uint64_t correlation, std::uint64_t clockReference) {
    return reply(correlation, [&](RecordWriter& w) { w.u64(clockReference); });
}

std::vector<std::uint8_t> replySkew(std::uint64_t correlation, double skew) {
    return reply(correlation, [&](RecordWriter& w) { w.f64(skew); });
}

std::vector<std::uint8_t> replyTime(std::uint64_t correlation, const MediaTime& time) {
    return reply(correlation, [&](RecordWriter& w) { w.mediaTime(time); });
}

// The payload is a dictionary with one entry, "Error" = 0. Unlike the dictionaries
// parseIndexDictionary reads, its key is a string ("strk") and not an index.
std::vector<std::uint8_t> replyAfmt(std::uint64_t correlation) {
    return reply(correlation, [](RecordWriter& w) {
        const std::size_t dict = w.begin(tag::kDict);
        const std::size_t entry = w.begin(tag::kKeyv);
        w.stringKey("Error");
        w.int32Value(0);
        w.end(entry);
        w.end(dict);
    });
}

// Comes to 8 + 8 + 4 = 20 bytes, which has to stay equal to kNeedPacketSize.
std::vector<std::uint8_t> needPacket(std::uint64_t clockReference) {
    std::vector<std::uint8_t> out;
    RecordWriter w(out);
    const std::size_t packet = w.begin(tag::kAsyn);
    w.u64(clockReference);
    w.u32(tag::kNeed);
    w.end(packet);
    return out;
}

std::vector<std::uint8_t> hpd1Packet() {
    std::vector<std::uint8_t> out;
    RecordWriter w(out);
    const std::size_t packet = w.begin(tag::kAsyn);
    // The place that holds a clock reference in the other "asyn" packets carries the constant 1
    // here.
    w.u64(1);
    w.u32(tag::kHpd1);
    const std::size_t dict = w.begin(tag::kDict);
    {
        const std::size_t entry = w.begin(tag::kKeyv);
        w.stringKey(kDeviceName);
        w.boolValue(true);
        w.end(entry);
    }
    {
        const std::size_t entry = w.begin(tag::kKeyv);
        w.stringKey("DisplaySize");
        const std::size_t size = w.begin(tag::kDict);
        // The sizes are doubles because they go out as type 6 numbers. The "Width" entry takes 38
        // bytes: 8 for "keyv", 13 for the key and 17 for the value.
        for (const auto& [key, value] : {std::pair{"Width", 1024.0}, std::pair{"Height", 720.0}}) {
            const std::size_t side = w.begin(tag::kKeyv);
            w.stringKey(key);
            w.float64Value(value);
            w.end(side);
        }
        w.end(size);
        w.end(entry);
    }
    w.end(dict);
    w.end(packet);
    return out;
}

std::vector<std::uint8_t> hpa1Packet(std::uint64_t deviceAudioClockReference) {
    std::vector<std::uint8_t> out;
    RecordWriter w(out);
    const std::size_t packet = w.begin(tag::kAsyn);
    w.u64(deviceAudioClockReference);
    w.u32(tag::kHpa1);
    const std::size_t dict = w.begin(tag::kDict);
    // Writes the key before the value and calls `writeValue` while the "keyv" record is open, so
    // whatever it appends to `w` is counted in that entry.
    auto entry = [&w](const char* key, auto writeValue) {
        const std::size_t e = w.begin(tag::kKeyv);
        w.stringKey(key);
        writeValue();
        w.end(e);
    };
    // 0.07300000000000001: the exact bits the phone expects.
    entry("BufferAheadInterval",
          [&] { w.float64Value(std::bit_cast<double>(std::uint64_t{0x3FB2B020C49BA5E4})); });
    entry("deviceUID", [&] { w.stringValue(kDeviceName); });
    entry("ScreenLatency", [&] { w.float64Value(0.04); });
    entry("formats", [&] {
        // 48 kHz signed 16-bit packed stereo PCM.
        std::vector<std::uint8_t> description;
        // A second writer fills a separate vector, so the description has no header of its own
        // until dataValue() wraps it. The fields must agree: 2 channels of 16 bits make 4 bytes
        // per frame, and with 1 frame per packet also 4 bytes per packet. The block is 56 bytes,
        // the "datv" record 64.
        RecordWriter d(description);
        d.f64(48000.0);
        d.u32(tag::kLpcm);
        d.u32(12);
        d.u32(4);
        d.u32(1);
        d.u32(4);
        d.u32(2);
        d.u32(16);
        d.u32(0);
        d.f64(48000.0);
        d.f64(48000.0);
        w.dataValue(description);
    });
    entry("EDIDAC3Support", [&] { w.int32Value(0); });
    entry("deviceName", [&] { w.stringValue(kDeviceName); });
    w.end(dict);
    w.end(packet);
    return out;
}

}  // namespace receivers::qtcapture
