// Framing of the phone app's records: header layout, NAL scans, per-type
// limits and the plausibility test that drives resynchronisation.

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "receivers/framing/AndroidCastPacket.h"

namespace {

using receivers::AndroidCastPacketHeader;
using Bytes = std::vector<std::uint8_t>;

// INT32_MIN stands for "use the payload's size"; other values, negative ones included, go into the
// header as given, which lets a test claim a length that its payload does not have.
Bytes record(std::uint32_t type, const Bytes& payload, std::int64_t ts = 0,
             std::int32_t length = INT32_MIN) {
    AndroidCastPacketHeader h;
    h.type = type;
    h.payloadLength = length != INT32_MIN ? length : static_cast<std::int32_t>(payload.size());
    h.timestampUs = ts;
    Bytes out(16);
    h.write(out.data());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(AndroidCastPacketTest, HeaderIsLittleEndianSixteenBytes) {
    // The bytes of each field differ, so a swapped order shows: 0x10 0x20 must read as 0x2010,
    // which is 8208.
    const Bytes bytes = {0x03, 0,    0,    0,    0x10, 0x20, 0,    0,
                         0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    const auto h = AndroidCastPacketHeader::parse(bytes);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->type, 3u);
    EXPECT_EQ(h->payloadLength, 0x2010);
    EXPECT_EQ(h->timestampUs, 0x1122334455667788LL);
    Bytes back(16);
    h->write(back.data());
    EXPECT_EQ(back, bytes);
    // One byte short of a header gives no result rather than a partly filled one.
    EXPECT_FALSE(AndroidCastPacketHeader::parse(std::span(bytes).first(15)));
    // A negative length and timestamp survive the round trip.
    AndroidCastPacketHeader n;
    n.type = 5;
    n.payloadLength = -7;
    n.timestampUs = -1;
    n.write(back.data());
    const auto m = AndroidCastPacketHeader::parse(back);
    EXPECT_EQ(m->payloadLength, -7);
    EXPECT_EQ(m->timestampUs, -1);
}

TEST(AndroidCastPacketTest, NalScanCases) {
    struct Case {
        const char* name;
        Bytes payload;
        int nalType;
        bool expected;
    };
    // The NAL type is the low five bits of the first byte: 0x65 gives 5, 0x41 gives 1, 0x67 gives
    // 7 and 0x68 gives 8. The payload's first byte counts without a start code before it. A start
    // code at the very end has no NAL byte after it, so it must neither match nor be read past.
    const Case cases[] = {
        {"lone idr byte", {0x65}, 5, true},
        {"slice then 3-byte start idr", {0x41, 0x9a, 0, 0, 1, 0x65, 0x88}, 5, true},
        {"slice then 4-byte start idr", {0x41, 0x9a, 0, 0, 0, 1, 0x65, 0x88}, 5, true},
        {"start code in last three bytes", {0x41, 0x9a, 0, 0, 1}, 5, false},
        {"4-byte start code at the end", {0x41, 0x9a, 0, 0, 0, 1}, 5, false},
        {"plain p slice", {0x41, 0x9a, 0x22, 0x10}, 5, false},
        {"sps first byte", {0x67, 0x42}, 7, true},
        {"pps after start", {0x09, 0, 0, 1, 0x68, 0xce}, 8, true},
        {"empty", {}, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(receivers::containsNalType(
                      c.payload.data(), static_cast<std::int64_t>(c.payload.size()), c.nalType),
                  c.expected);
    }
    // A null pointer finds nothing even when the length claims four bytes.
    EXPECT_FALSE(receivers::containsNalType(nullptr, 4, 5));
    EXPECT_TRUE(receivers::isKeyFrame(Bytes{0x65}.data(), 1));
}

TEST(AndroidCastPacketTest, MaximumPayloadPerType) {
    // A maximum of 0 marks types that this check does not accept. Audio, type 5, is among them,
    // which is why an audio record counts as implausible in the cases further down.
    const std::pair<std::uint32_t, std::int32_t> cases[] = {
        {0, 0}, {1, 65536}, {2, 65536}, {3, 16777216}, {4, 65536}, {5, 0}, {6, 0}, {0xFFFFFFFF, 0},
    };
    for (const auto& [type, max] : cases) {
        EXPECT_EQ(receivers::maxPayloadLength(type), max) << type;
    }
}

TEST(AndroidCastPacketTest, PlausibleRecordCases) {
    const Bytes sps = {0x67, 0x42, 0xc0, 0x1e};
    const Bytes pps = {0x68, 0xce, 0x3c, 0x80};
    const Bytes idr = {0x65, 0x88, 0x84, 0x00};
    // The header still claims four payload bytes while three follow.
    Bytes truncated = record(3, idr);
    truncated.pop_back();
    struct Case {
        const char* name;
        Bytes bytes;
        bool expected;
    };
    // A record has to pass on type, length, completeness and content. 0x68 is NAL type 8, so it
    // fails under record type 1, and 0x18 is type 24 with no start code after it. A frame may
    // begin with type 0 as long as a slice follows a start code, here 0x41. The length 65537 is
    // one over the maximum for type 1, and the 15 bytes of the last case are one short of a
    // header.
    const Case cases[] = {
        {"sps", record(1, sps), true},
        {"sps type with pps payload", record(1, pps), false},
        {"pps", record(2, pps), true},
        {"idr frame", record(3, idr), true},
        {"frame with nal type 0 first and slice inside", record(3, {0x00, 0, 0, 1, 0x41, 0x01}),
         true},
        {"frame of type 24 only", record(3, {0x18, 0x01, 0x02, 0x03}), false},
        {"geometry", record(4, text(R"({"deviceWidth":1080,"deviceHeight":2340})")), true},
        {"geometry array", record(4, text("[1080,2340]")), false},
        {"geometry width zero", record(4, text(R"({"deviceWidth":0,"deviceHeight":2340})")), false},
        {"geometry broken json", record(4, text(R"({"deviceWidth":10)")), false},
        {"audio type", record(5, {0x21, 0x10}), false},
        {"type zero", record(0, idr), false},
        {"length zero", record(3, {}, 0, 0), false},
        {"negative length", record(3, idr, 0, -4), false},
        {"sps too long", record(1, Bytes(65537, 0x67)), false},
        {"incomplete payload", truncated, false},
        {"header only", Bytes(15, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(receivers::isPlausiblePacketAt(c.bytes, 0), c.expected);
    }
}

TEST(AndroidCastPacketTest, NextHeaderSkipsGarbage) {
    // The garbage ends like the start of a type 1 header. Read at offset 4, the type takes in the
    // real record's first byte and becomes 0x03000001, so the search has to go on to offset 7.
    Bytes buffer = {0xde, 0xad, 0xbe, 0xef, 0x01, 0x00, 0x00};
    const std::size_t at = buffer.size();
    const Bytes rec = record(3, {0x65, 0x11, 0x22});
    buffer.insert(buffer.end(), rec.begin(), rec.end());
    EXPECT_EQ(receivers::findNextPacketHeader(buffer, 0), static_cast<std::int64_t>(at));
    // Starting at the record itself finds nothing after it.
    EXPECT_EQ(receivers::findNextPacketHeader(buffer, at), -1);
    // In this filler the type reads as 0xFFFFFFFF and the length as -1 at whatever offset a header
    // is tried.
    EXPECT_EQ(receivers::findNextPacketHeader(Bytes(40, 0xff), 0), -1);
}

TEST(AndroidCastPacketTest, GeometryParsing) {
    const auto ok = text(R"({"deviceWidth":720,"deviceHeight":1600,"extra":"x"})");
    auto g = receivers::parseDeviceGeometry(ok.data(), static_cast<std::int64_t>(ok.size()));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->deviceWidth, 720);
    EXPECT_EQ(g->deviceHeight, 1600);
    const auto missing = text(R"({"deviceHeight":1600})");
    g = receivers::parseDeviceGeometry(missing.data(), static_cast<std::int64_t>(missing.size()));
    ASSERT_TRUE(g);
    // A missing field reads as 0 and still gives a result; only text that is not JSON gives none.
    EXPECT_EQ(g->deviceWidth, 0);
    const auto notJson = text("deviceWidth=1");
    EXPECT_FALSE(
        receivers::parseDeviceGeometry(notJson.data(), static_cast<std::int64_t>(notJson.size())));
}

// The first plausible record of a new connection, found whether the bytes
// come at once or one by one.
TEST(AndroidCastPacketTest, FirstRecordScanCases) {
    using Status = receivers::FirstVideoRecordScan::Status;
    const Bytes sps = record(1, {0x67, 0x42, 0xc0, 0x1e});
    const Bytes geometry = record(4, text(R"({"deviceWidth":720,"deviceHeight":1600})"));
    const auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) {
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    };
    // A header that looks valid but whose payload fails its type, then the
    // same header with a fitting payload.
    const Bytes notSps = record(1, {0x41, 0x00});
    // A valid header promising more than the limit allows.
    const Bytes tooLong = record(3, {0x65}, 0, 60000);
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t limit;
        Status expected;
        std::size_t position;  // checked when Found
    };
    // Positions count from the start of the bytes. The misfit record takes 16 + 2 bytes, so the
    // next one is found at 18; the overlong one has 17 bytes present and 5 zeros after it, which
    // puts the SPS at 22. Waiting for its claimed 60000 bytes would never end within a limit of
    // 4096. Too few bytes mean NeedMore, and Exhausted comes once the limit is used up, as with
    // 512 bytes of garbage.
    const Case cases[] = {
        {"first record", cat({sps, geometry}), 4096, Status::Found, 0},
        {"after garbage", cat({Bytes(37, 0xee), geometry}), 4096, Status::Found, 37},
        {"after a misfit payload", cat({notSps, sps}), 4096, Status::Found, notSps.size()},
        {"past a record too long for the limit", cat({tooLong, Bytes(5, 0), sps}), 4096,
         Status::Found, tooLong.size() + 5},
        {"incomplete", Bytes(sps.begin(), sps.end() - 1), 4096, Status::NeedMore, 0},
        {"garbage up to the limit", Bytes(512, 0xee), 512, Status::Exhausted, 0},
        {"nothing yet", Bytes(9, 0xee), 512, Status::NeedMore, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receivers::FirstVideoRecordScan whole;
        receivers::scanForFirstVideoRecord(c.bytes, c.limit, whole);
        EXPECT_EQ(whole.status, c.expected);
        receivers::FirstVideoRecordScan bytewise;
        // The same scan object sees a prefix that grows by one byte per call, so what it keeps
        // between calls must not skip a record that was incomplete before. The loop stops at the
        // first status other than NeedMore, as a caller would.
        for (std::size_t n = 1; n <= c.bytes.size() && bytewise.status == Status::NeedMore; ++n) {
            receivers::scanForFirstVideoRecord(std::span(c.bytes).first(n), c.limit, bytewise);
        }
        EXPECT_EQ(bytewise.status, c.expected);
        // The position has a meaning only for Found, so the other cases leave it unchecked.
        if (c.expected == Status::Found) {
            EXPECT_EQ(whole.position, c.position);
            EXPECT_EQ(bytewise.position, c.position);
        }
    }
}

// Bytes made to hold a valid header every few bytes, each with a payload
// that fails its type, cannot make the search examine without end.
TEST(AndroidCastPacketTest, FirstRecordScanWorkIsBounded) {
    Bytes bytes;
    while (bytes.size() < 8192) {
        // Only the header and four filler bytes are kept, so a header claiming 4000 bytes recurs
        // every 20 bytes and its payload overlaps the following ones.
        const Bytes misfit = record(1, Bytes(4000, 0x41));
        bytes.insert(bytes.end(), misfit.begin(), misfit.begin() + 16);
        bytes.insert(bytes.end(), 4, 0x41);
    }
    receivers::FirstVideoRecordScan scan;
    receivers::scanForFirstVideoRecord(bytes, 8192, scan);
    EXPECT_EQ(scan.status, receivers::FirstVideoRecordScan::Status::Exhausted);
    // Examining the payload of each header in full would take about 200 times 4000 bytes, some
    // 800000. The bound is four times the limit plus one payload, 36768.
    EXPECT_LE(scan.examinedBytes, 4u * 8192u + 4000u);
}

}  // namespace
