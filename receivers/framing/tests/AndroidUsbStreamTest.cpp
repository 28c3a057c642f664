// The USB column of the phone app's framing: which reads make a record, how
// a large video frame is assembled from the reads that follow its header,
// and which lengths are ignored or end the session.

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "receivers/framing/AndroidCastPacket.h"
#include "receivers/framing/AndroidUsbStream.h"

namespace {

using receivers::AndroidCastPacketHeader;
using receivers::AndroidUsbGeometryMessage;
using receivers::AndroidUsbStreamReader;
using Kind = AndroidUsbStreamReader::Kind;
using Bytes = std::vector<std::uint8_t>;

// Plain numbers instead of the enum's names, so a changed value in the enum makes these tests
// fail. kChunk likewise repeats the size instead of using the reader's constant.
constexpr std::uint32_t kSps = 1;
constexpr std::uint32_t kPps = 2;
constexpr std::uint32_t kVideo = 3;
constexpr std::uint32_t kGeometry = 4;
constexpr std::uint32_t kAudio = 5;
constexpr std::int64_t kChunk = 16384;

// A record as the phone writes it: the header, then `bytes` payload bytes
// (a counting pattern); `length` is what the header claims.
Bytes record(std::uint32_t type, std::int32_t length, std::int64_t bytes = -1) {
    // Without a count the payload is as long as the header claims, or empty for a negative claim.
    // A smaller count makes a record that is cut off in its read.
    if (bytes < 0) {
        bytes = length < 0 ? 0 : length;
    }
    Bytes out(AndroidCastPacketHeader::kSize + static_cast<std::size_t>(bytes));
    AndroidCastPacketHeader header;
    header.type = type;
    header.payloadLength = length;
    header.timestampUs = 4242;
    header.write(out.data());
    for (std::int64_t i = 0; i < bytes; ++i) {
        // Values run 3, 10, 17 and so on. As 7 is odd, 256 bytes pass before the pattern repeats,
        // so a payload copied 16 bytes off, with the header left in, differs from its first byte
        // on. The stream test checks against the same formula, and the two must change together.
        out[AndroidCastPacketHeader::kSize + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
    }
    return out;
}

// The phone's writes of `bytes`: chunks of 16384, one per host read.
std::vector<Bytes> writes(const Bytes& bytes) {
    std::vector<Bytes> out;
    // A record of 20016 bytes gives 16384 and 3632. One of 32768 gives two full chunks and no
    // empty third, since the loop ends when `at` reaches the size.
    for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
        const std::size_t end = std::min(bytes.size(), at + static_cast<std::size_t>(kChunk));
        out.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return out;
}

// Reads of the given sizes from the start of `bytes` (a phone that wrote
// them so, or whose other writes were lost).
std::vector<Bytes> cut(const Bytes& bytes, const std::vector<std::size_t>& sizes) {
    // The sizes may add up to less than the record, which leaves its tail unsent, but not to more:
    // the iterators are not checked against the end.
    std::vector<Bytes> out;
    std::size_t at = 0;
    for (std::size_t size : sizes) {
        out.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    return out;
}

std::vector<Bytes> join(std::vector<Bytes> a, const std::vector<Bytes>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A frame's expected kinds: `parts` reads that continue it, then `last`.
std::vector<Kind> framed(std::int64_t parts, Kind last) {
    // The read with the header reports FramePart too, so `parts` equals the number of reads after
    // the first. The largest frame has 41472016 bytes and 2532 writes: 2531 parts, then the read
    // that completes it.
    std::vector<Kind> out(static_cast<std::size_t>(parts), Kind::FramePart);
    out.push_back(last);
    return out;
}

// The reads go to one reader in order, and `expected` holds one kind per read. A payloadLength of
// -1 says that nothing was completed, which keeps it apart from 0 for an empty SPS.
struct Case {
    std::string name;
    std::vector<Bytes> reads;
    std::vector<Kind> expected;
    // For the last complete frame or record: its payload length.
    std::int64_t payloadLength = -1;
};

TEST(AndroidUsbStreamTest, StreamReadsFollowTheUsbLimits) {
    // The sizes sit on both sides of each limit. With its 16-byte header a payload of 16368 just
    // fills a chunk, 16369 leaves one byte for a second read, and 32752 makes exactly two chunks,
    // so its last read has no remainder. In the case with the short middle read, 40016 bytes call
    // for two further reads; the last one, 7632 bytes, is longer than the 7248 needed, yet the
    // frame stays dropped because of the read before it. The record after it shows that the count
    // came out right.
    const std::vector<Case> cases = {
        {"video of 500 bytes is ignored", writes(record(kVideo, 500)), {Kind::Ignored}},
        {"video of 501 bytes in one read", writes(record(kVideo, 501)), {Kind::VideoFrame}, 501},
        {"video of 16368 bytes in one read",
         writes(record(kVideo, 16368)),
         {Kind::VideoFrame},
         16368},
        {"video of 16369 bytes needs a second read of 1 byte", writes(record(kVideo, 16369)),
         framed(1, Kind::VideoFrame), 16369},
        {"video whose total is two whole chunks", writes(record(kVideo, 32752)),
         framed(1, Kind::VideoFrame), 32752},
        {"video of the largest size takes 2531 further reads", writes(record(kVideo, 41472000)),
         framed(2531, Kind::VideoFrame), 41472000},
        {"video one byte over the limit ends the session",
         {record(kVideo, 41472001, 100)},
         {Kind::Oversize}},
        {"negative video length is ignored", {record(kVideo, -5)}, {Kind::Ignored}},
        {"small video not whole in its read is dropped",
         {record(kVideo, 1000, 400)},
         {Kind::FrameDropped}},
        {"large video with a short first read is dropped after its reads",
         cut(record(kVideo, 20000), {10000, 10016}), framed(1, Kind::FrameDropped)},
        {"large video with a short last read is dropped", cut(record(kVideo, 20000), {16384, 3000}),
         framed(1, Kind::FrameDropped)},
        {"whole-chunk video with a short last read is dropped",
         cut(record(kVideo, 32752), {16384, 16000}), framed(1, Kind::FrameDropped)},
        {"a short middle read drops the frame but its reads are consumed",
         join(cut(record(kVideo, 40000), {16384, 16000, 7632}), writes(record(kVideo, 600))),
         {Kind::FramePart, Kind::FramePart, Kind::FrameDropped, Kind::VideoFrame},
         600},
        {"the stream goes on after a dropped frame",
         join(cut(record(kVideo, 20000), {16384, 100}), writes(record(kAudio, 700))),
         {Kind::FramePart, Kind::FrameDropped, Kind::AudioFrame},
         700},
        {"audio of 499 bytes is ignored", writes(record(kAudio, 499)), {Kind::Ignored}},
        {"audio of 500 bytes", writes(record(kAudio, 500)), {Kind::AudioFrame}, 500},
        {"audio of 16368 bytes (the most one read holds)",
         writes(record(kAudio, 16368)),
         {Kind::AudioFrame},
         16368},
        {"audio of 16369 bytes is not whole in one read",
         {writes(record(kAudio, 16369)).front()},
         {Kind::Ignored}},
        {"audio of 576000 bytes is not whole in one read",
         {record(kAudio, 576000, 16368)},
         {Kind::Ignored}},
        {"audio of 576001 bytes is ignored", {record(kAudio, 576001, 16368)}, {Kind::Ignored}},
        {"an empty SPS is a bare start code", {record(kSps, 0)}, {Kind::Sps}, 0},
        {"a negative SPS length is ignored", {record(kSps, -1)}, {Kind::Ignored}},
        {"a PPS not whole in its read is ignored", {record(kPps, 40, 10)}, {Kind::Ignored}},
        {"a PPS", {record(kPps, 4)}, {Kind::Pps}, 4},
        {"geometry is not taken while streaming", {record(kGeometry, 20)}, {Kind::Ignored}},
        {"an unknown type is ignored", {record(9, 20)}, {Kind::Ignored}},
        {"a read shorter than a header is ignored", {Bytes(15, 0x01)}, {Kind::Ignored}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader per case, so a frame left unfinished by one cannot swallow the reads of the
        // next.
        AndroidUsbStreamReader reader;
        std::vector<Kind> kinds;
        std::int64_t lastLength = -1;
        Bytes lastPayload;
        for (const Bytes& read : c.reads) {
            const auto r = reader.stream(read);
            kinds.push_back(r.kind);
            if (r.kind == Kind::VideoFrame || r.kind == Kind::AudioFrame || r.kind == Kind::Sps ||
                r.kind == Kind::Pps) {
                lastLength = static_cast<std::int64_t>(r.payload.size());
                // Copied at once, because the span is valid only until the next stream() call.
                lastPayload.assign(r.payload.begin(), r.payload.end());
                // For an assembled frame this is the timestamp from its first read, kept through
                // the continuation reads.
                EXPECT_EQ(r.timestampUs, 4242);
            }
        }
        EXPECT_EQ(kinds, c.expected);
        // Dropped frames must end as well: the cases supply as many reads as the header calls for,
        // so none may still be awaited.
        EXPECT_FALSE(reader.inFrame());
        EXPECT_EQ(lastLength, c.payloadLength);
        // The payload is the phone's bytes, whether it came in one read or
        // was put together from many.
        for (std::size_t i = 0; i < lastPayload.size(); ++i) {
            if (lastPayload[i] != static_cast<std::uint8_t>((i * 7 + 3) & 0xFF)) {
                ADD_FAILURE() << "payload differs at byte " << i;
                // One failure is enough; a misplaced copy would otherwise report up to 41472000
                // bytes.
                break;
            }
        }
    }
}

TEST(AndroidUsbStreamTest, HandshakeTakesOneRecordPerRead) {
    // The 20000-byte video comes as two reads, and the second is parsed as a header of its own. It
    // starts with payload bytes 0x93 0x9A 0xA1 0xA8, which make a type that the reader does not
    // know, so it is ignored like the first. Geometry with 39 of its 40 bytes is ignored too,
    // while an empty one counts as complete.
    const std::vector<Case> cases = {
        {"an SPS", {record(kSps, 12)}, {Kind::Sps}, 12},
        {"geometry", {record(kGeometry, 40)}, {Kind::DeviceGeometry}, 40},
        {"geometry not whole in its read", {record(kGeometry, 40, 39)}, {Kind::Ignored}},
        {"geometry at the limit", {record(kGeometry, 41472000, 100)}, {Kind::Ignored}},
        {"an empty geometry", {record(kGeometry, 0)}, {Kind::DeviceGeometry}, 0},
        {"video before the handshake ends is ignored, read by read",
         writes(record(kVideo, 20000)),
         {Kind::Ignored, Kind::Ignored}},
        {"audio is ignored", {record(kAudio, 600)}, {Kind::Ignored}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AndroidUsbStreamReader reader;
        std::vector<Kind> kinds;
        std::int64_t lastLength = -1;
        for (const Bytes& read : c.reads) {
            const auto r = reader.handshake(read);
            kinds.push_back(r.kind);
            // handshake() yields no frame parts or drops, so a kind other than Ignored is a
            // complete record.
            if (r.kind != Kind::Ignored) {
                lastLength = static_cast<std::int64_t>(r.payload.size());
            }
        }
        EXPECT_EQ(kinds, c.expected);
        EXPECT_EQ(lastLength, c.payloadLength);
    }
}

TEST(AndroidUsbStreamTest, FrameBufferIsReusedAcrossFrames) {
    AndroidUsbStreamReader reader;
    for (int i = 0; i < 3; ++i) {
        // 100016 bytes arrive in seven reads. The buffer is sized from the header in the first of
        // them, so the later reads and the two repeated frames need no growth.
        for (const Bytes& read : writes(record(kVideo, 100000))) {
            reader.stream(read);
        }
    }
    const std::size_t capacity = reader.frameCapacity();
    EXPECT_GE(capacity, 100000u);
    for (const Bytes& read : writes(record(kVideo, 50000))) {
        reader.stream(read);
    }
    // An unchanged capacity shows that the smaller frame neither shrank nor replaced the buffer.
    EXPECT_EQ(reader.frameCapacity(), capacity);
}

TEST(AndroidUsbStreamTest, GeometryMessages) {
    using Status = AndroidUsbGeometryMessage::Status;
    struct GeometryCase {
        std::string text;
        Status status;
        int width;
        int height;
    };
    // The NUL is appended as a separate character, since a string built from a plain literal would
    // stop there and lose the tail. A width of 1080.5 is a number but not an integer, so it reads
    // as 0 while the height is kept. When one field is missing or is text, both values stay 0,
    // even if the other is a valid number.
    const std::vector<GeometryCase> cases = {
        {R"({"deviceWidth":1080,"deviceHeight":2340})", Status::Numbers, 1080, 2340},
        {std::string(R"({"deviceWidth":720,"deviceHeight":1600})") + '\0' + "tail", Status::Numbers,
         720, 1600},
        {R"({"deviceWidth":1080.5,"deviceHeight":2340})", Status::Numbers, 0, 2340},
        {R"({"deviceWidth":"1080","deviceHeight":2340})", Status::NotNumbers, 0, 0},
        {R"({"deviceHeight":2340})", Status::NotNumbers, 0, 0},
        {R"([1080,2340])", Status::NotNumbers, 0, 0},
        {R"({"deviceWidth":1080,)", Status::ParseError, 0, 0},
        {"", Status::ParseError, 0, 0},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The vector holds the text without a terminating NUL, so the parser has to stop at the
        // payload's size when it finds none.
        const Bytes payload(c.text.begin(), c.text.end());
        const auto message = AndroidUsbGeometryMessage::parse(payload);
        EXPECT_EQ(message.status, c.status);
        EXPECT_EQ(message.deviceWidth, c.width);
        EXPECT_EQ(message.deviceHeight, c.height);
    }
}

}  // namespace
