#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// The QuickTime screen-capture messages an iPhone and the PC exchange over
// the USB cable, at the byte level.
//
// A packet is a u32 little-endian total length (these 4 bytes included) and
// a body that starts with a FourCC. A FourCC such as "ping" is the
// big-endian value of its letters sent as a u32 little-endian, so its letters
// travel reversed ("ping" is 67 6E 69 70); subtypes, tags, media types and
// format ids are all FourCCs. Every integer is little-endian.
//
// Reading: CableReader checks every read against the bytes it was given and
// throws CableTruncation (an out-of-range error) with the name of the
// failing read; the receive loop drops the packet and logs that text.
// Writing: RecordWriter builds tagged records (u32 length, FourCC tag,
// payload) with their lengths filled in; the PC's fixed replies are built
// with it here. Pure functions and value types; no state, no threads.
namespace receivers::qtcapture {

constexpr std::uint32_t fourcc(const char (&letters)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(letters[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(letters[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(letters[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(letters[3]));
}

// The letters of a FourCC ("????" for unprintable ones), for log lines.
std::string fourccText(std::uint32_t code);

namespace tag {
// Packet kinds and subtypes.
inline constexpr std::uint32_t kPing = fourcc("ping");
inline constexpr std::uint32_t kSync = fourcc("sync");
inline constexpr std::uint32_t kAsyn = fourcc("asyn");
inline constexpr std::uint32_t kRply = fourcc("rply");
inline constexpr std::uint32_t kFeed = fourcc("feed");
inline constexpr std::uint32_t kEat = fourcc("eat!");
inline constexpr std::uint32_t kNeed = fourcc("need");
inline constexpr std::uint32_t kHpd1 = fourcc("hpd1");
inline constexpr std::uint32_t kHpa1 = fourcc("hpa1");
inline constexpr std::uint32_t kAfmt = fourcc("afmt");
inline constexpr std::uint32_t kClok = fourcc("clok");
inline constexpr std::uint32_t kCvrp = fourcc("cvrp");
inline constexpr std::uint32_t kCwpa = fourcc("cwpa");
inline constexpr std::uint32_t kGo = fourcc("go! ");
inline constexpr std::uint32_t kSkew = fourcc("skew");
inline constexpr std::uint32_t kStop = fourcc("stop");
inline constexpr std::uint32_t kTime = fourcc("time");
// Records of sample buffers.
inline constexpr std::uint32_t kFdsc = fourcc("fdsc");
inline constexpr std::uint32_t kNsmp = fourcc("nsmp");
inline constexpr std::uint32_t kOpts = fourcc("opts");
inline constexpr std::uint32_t kSary = fourcc("sary");
inline constexpr std::uint32_t kSatt = fourcc("satt");
inline constexpr std::uint32_t kSsiz = fourcc("ssiz");
inline constexpr std::uint32_t kSdat = fourcc("sdat");
inline constexpr std::uint32_t kStia = fourcc("stia");
inline constexpr std::uint32_t kSbuf = fourcc("sbuf");
// Format descriptors.
inline constexpr std::uint32_t kMdia = fourcc("mdia");
inline constexpr std::uint32_t kVdim = fourcc("vdim");
inline constexpr std::uint32_t kCodc = fourcc("codc");
inline constexpr std::uint32_t kExtn = fourcc("extn");
inline constexpr std::uint32_t kAsbd = fourcc("asbd");
inline constexpr std::uint32_t kSoun = fourcc("soun");
inline constexpr std::uint32_t kVide = fourcc("vide");
inline constexpr std::uint32_t kAvc1 = fourcc("avc1");
inline constexpr std::uint32_t kLpcm = fourcc("lpcm");
// Dictionaries.
inline constexpr std::uint32_t kDict = fourcc("dict");
inline constexpr std::uint32_t kKeyv = fourcc("keyv");
inline constexpr std::uint32_t kStrk = fourcc("strk");
inline constexpr std::uint32_t kIdxk = fourcc("idxk");
inline constexpr std::uint32_t kBulv = fourcc("bulv");
inline constexpr std::uint32_t kDatv = fourcc("datv");
inline constexpr std::uint32_t kStrv = fourcc("strv");
inline constexpr std::uint32_t kNmbv = fourcc("nmbv");
}  // namespace tag

// A time value of the protocol (24 bytes on the wire).
struct MediaTime {
    std::int64_t value = 0;
    std::uint32_t timescale = 0;
    std::uint32_t flags = 0;
    std::int64_t epoch = 0;
    bool operator==(const MediaTime&) const = default;
};

inline constexpr std::size_t kMediaTimeSize = 24;
inline constexpr std::size_t kRecordHeaderSize = 8;

// The error a read past the given bytes throws.
class CableTruncation : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// Bounds-checked reads at absolute offsets of one buffer. Every check is done
// in 64-bit arithmetic, so no offset or length can wrap.
class CableReader {
public:
    explicit CableReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    // Throws CableTruncation(what) unless `count` bytes exist at `offset`.
    void require(std::uint64_t offset, std::uint64_t count, const char* what) const;
    bool fits(std::uint64_t offset, std::uint64_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }

    std::uint8_t u8(std::uint64_t offset, const char* what) const;
    std::uint32_t u32(std::uint64_t offset, const char* what) const;
    std::uint64_t u64(std::uint64_t offset, const char* what) const;
    double f64(std::uint64_t offset, const char* what) const;
    MediaTime mediaTime(std::uint64_t offset, const char* what) const;
    std::span<const std::uint8_t> span(std::uint64_t offset, std::uint64_t count,
                                       const char* what) const;

private:
    std::span<const std::uint8_t> bytes_;
};

// Appends little-endian values and tagged records.
class RecordWriter {
public:
    explicit RecordWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void u8(std::uint8_t v) { out_.push_back(v); }
    void u32(std::uint32_t v);
    void u64(std::uint64_t v);
    void f64(double v);
    void mediaTime(const MediaTime& t);
    void bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void text(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }

    // Starts a record with `tag`; returns its start for end().
    std::size_t begin(std::uint32_t tag);
    // Writes the record's length (from its start to here).
    void end(std::size_t start);

    // Whole small records.
    void stringKey(const std::string& key);           // "strk"
    void stringValue(const std::string& s);           // "strv"
    void boolValue(bool v);                           // "bulv"
    void int32Value(std::int32_t v);                  // "nmbv" type 3
    void float64Value(double v);                      // "nmbv" type 6
    void dataValue(std::span<const std::uint8_t> b);  // "datv"

private:
    std::vector<std::uint8_t>& out_;
};

// The packets the PC sends (each a whole packet, length word included).
// `correlation` is the request's id, copied unchanged.
std::vector<std::uint8_t> pingPacket();
std::vector<std::uint8_t> reply24(std::uint64_t correlation);
std::vector<std::uint8_t> reply28(std::uint64_t correlation, std::uint64_t clockReference);
std::vector<std::uint8_t> replySkew(std::uint64_t correlation, double skew);
std::vector<std::uint8_t> replyTime(std::uint64_t correlation, const MediaTime& time);
std::vector<std::uint8_t> replyAfmt(std::uint64_t correlation);
std::vector<std::uint8_t> needPacket(std::uint64_t clockReference);
// The PC's display and audio capabilities, sent in answer to "cwpa".
std::vector<std::uint8_t> hpd1Packet();
std::vector<std::uint8_t> hpa1Packet(std::uint64_t deviceAudioClockReference);

inline constexpr std::size_t kNeedPacketSize = 20;

}  // namespace receivers::qtcapture
