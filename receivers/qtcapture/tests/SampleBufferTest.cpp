// Sample buffers and dictionaries of the iPhone cable: what a buffer
// delivers, and every way a damaged one is refused (one row per error text).

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "receivers/qtcapture/SampleBuffer.h"
#include "receivers/qtcapture/testing/DeviceMessages.h"

namespace {

using namespace receivers::qtcapture;
namespace device = receivers::qtcapture::device;
using Bytes = std::vector<std::uint8_t>;

// The low five bits of the first bytes give the NAL types: 7 for this SPS and 8 for the PPS. Their
// lengths, 7 and 4, reappear in the expected "sets 7/4".
const Bytes kSps = {0x67, 0x64, 0x00, 0x28, 0xAC, 0xD1, 0x00};
const Bytes kPps = {0x68, 0xEB, 0xE3, 0xCB};

// Turns each callback into a line of text, so one comparison checks what was delivered and in
// which order. The two flags are the answers the parser gets back from the sink.
struct RecordingSink : SampleBufferSink {
    std::vector<std::string> events;
    bool readExtensions = true;
    bool acceptAudio = true;
    Bytes sps;
    Bytes pps;

    void warning(const char* text) override { events.push_back(std::string("warning ") + text); }
    bool onVideoFormat(std::uint32_t w, std::uint32_t h) override {
        events.push_back("format " + std::to_string(w) + "x" + std::to_string(h));
        return readExtensions;
    }
    void onParameterSets(std::span<const std::uint8_t> s,
                         std::span<const std::uint8_t> p) override {
        // A span does not own its bytes, and the tests compare the sets after the parse has
        // returned, so both are copied.
        sps.assign(s.begin(), s.end());
        pps.assign(p.begin(), p.end());
        events.push_back("sets " + std::to_string(s.size()) + "/" + std::to_string(p.size()));
    }
    void onMissingParameterSets() override { events.push_back("no sets"); }
    void onVideoNalUnit(std::span<const std::uint8_t> unit) override {
        // Reading the first byte relies on the sink's promise that a unit is never empty. The low
        // five bits are the NAL type: 0x65 gives 5.
        events.push_back("nal " + std::to_string(unit[0] & 0x1F) + " " +
                         std::to_string(unit.size()));
    }
    bool onAudioSamples(std::span<const std::uint8_t> pcm, const MediaTime& time) override {
        events.push_back("audio " + std::to_string(pcm.size()) + " @" + std::to_string(time.value));
        return acceptAudio;
    }
};

// An "asyn" body (no length word) of `kind` carrying `buffer`.
Bytes body(std::uint32_t kind, const Bytes& buffer) {
    // Cutting off the length word leaves 16 bytes (tag, clock reference, subtype) in front of the
    // buffer, which is why the tests parse at offset 16.
    const Bytes packet = device::asynPacket(7, kind, buffer);
    return Bytes(packet.begin() + 4, packet.end());
}

Bytes le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// A raw record whose length word says `length` whatever its payload is.
Bytes rawRecord(std::uint32_t length, std::uint32_t tag, const Bytes& payload) {
    // Nothing ties the length to the payload: rawRecord(99, tag::kSdat, {}) is 8 bytes long and
    // claims 99. The damaged buffers are built this way because RecordWriter works out lengths
    // itself.
    Bytes out = le32(length);
    const Bytes t = le32(tag);
    out.insert(out.end(), t.begin(), t.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// fdsc of a video picture with custom extension bytes (after "codc").
Bytes videoFdscWithExtensions(std::uint32_t w, std::uint32_t h, const Bytes& extensions) {
    // The extension bytes are appended as they are, without an "extn" header, so a caller can pass
    // damaged or empty ones. The "fdsc" header is added last and covers whatever was passed, which
    // keeps the outer record consistent.
    Bytes payload;
    RecordWriter wr(payload);
    std::size_t r = wr.begin(tag::kMdia);
    wr.u32(tag::kVide);
    wr.end(r);
    r = wr.begin(tag::kVdim);
    wr.u32(w);
    wr.u32(h);
    wr.end(r);
    r = wr.begin(tag::kCodc);
    wr.u32(tag::kAvc1);
    wr.end(r);
    wr.bytes(extensions);
    return device::record(tag::kFdsc, payload);
}

// Extensions {49: {105: datv(bytes)}}.
Bytes extensionsWithAvcC(const Bytes& avcC) {
    Bytes out;
    RecordWriter w(out);
    const std::size_t extn = w.begin(tag::kExtn);
    const std::size_t e = w.begin(tag::kKeyv);
    // The 16-bit key goes low byte first. `k` is used for both keys, so the first has to be closed
    // before the second is opened.
    std::size_t k = w.begin(tag::kIdxk);
    w.u8(49);
    w.u8(0);
    w.end(k);
    const std::size_t d = w.begin(tag::kDict);
    const std::size_t inner = w.begin(tag::kKeyv);
    k = w.begin(tag::kIdxk);
    w.u8(105);
    w.u8(0);
    w.end(k);
    w.dataValue(avcC);
    w.end(inner);
    w.end(d);
    w.end(e);
    w.end(extn);
    return out;
}

Bytes feedWith(const Bytes& record) {
    return body(tag::kFeed, device::sampleBuffer({record}));
}

// An extension dictionary holding one entry whose value record is `value`.
Bytes extensionWithValue(const Bytes& value) {
    // The key is 1, not 49, so a well-formed value here leads to "no sets", while a damaged value
    // is still met when the dictionary is read.
    Bytes out;
    RecordWriter w(out);
    const std::size_t extn = w.begin(tag::kExtn);
    const std::size_t e = w.begin(tag::kKeyv);
    const std::size_t k = w.begin(tag::kIdxk);
    w.u8(1);
    w.u8(0);
    w.end(k);
    w.bytes(value);
    w.end(e);
    w.end(extn);
    return out;
}

// Returns the text of the refusal, or an empty string when the buffer was accepted. The null sink
// agrees to have extensions read, so damage inside them is reached. Exceptions of another type are
// not caught and fail the test.
std::string parseError(const Bytes& bytes, std::uint32_t kind) {
    NullSampleBufferSink sink;
    try {
        parseSampleBuffer(bytes, 16, kind, sink);
    } catch (const CableTruncation& e) {
        return e.what();
    }
    return "";
}

TEST(SampleBufferTest, VideoBufferStartsFormatThenForwardsItsUnits) {
    const Bytes idr = {0x65, 1, 2, 3};
    const Bytes sei = {0x06, 5};
    // Written as four zero length bytes with nothing after them.
    const Bytes empty = {};
    const Bytes slice = {0x41, 9, 9};
    const Bytes bytes = body(
        tag::kFeed,
        device::sampleBuffer({device::videoFormatDescriptor(1170, 2532, device::avcC(kSps, kPps)),
                              device::sampleCountRecord(1),
                              device::videoSampleData({sei, idr, empty, slice})}));
    RecordingSink sink;
    const SampleBuffer buffer = parseSampleBuffer(bytes, 16, tag::kFeed, sink);
    EXPECT_TRUE(buffer.hasFormatDescriptor);
    EXPECT_EQ(buffer.format.width, 1170u);
    EXPECT_EQ(buffer.format.height, 2532u);
    EXPECT_EQ(buffer.format.codecType, tag::kAvc1);
    EXPECT_EQ(buffer.sampleCount, 1u);
    // The zero-length unit is skipped; the others come in order.
    const std::vector<std::string> expected = {"format 1170x2532", "sets 7/4", "nal 6 2", "nal 5 4",
                                               "nal 1 3"};
    EXPECT_EQ(sink.events, expected);
    EXPECT_EQ(sink.sps, kSps);
    EXPECT_EQ(sink.pps, kPps);
}

TEST(SampleBufferTest, LaterFormatWithoutReadingLeavesExtensionsUnread) {
    // A descriptor whose extensions are damaged is fine when they are not
    // read (the same size as before).
    const Bytes bytes = feedWith(videoFdscWithExtensions(720, 1280, Bytes{1, 2, 3}));
    RecordingSink sink;
    // Three bytes are too few for an 8-byte record header, so reading them would throw. Declining
    // them also means that neither of the two parameter-set callbacks comes.
    sink.readExtensions = false;
    EXPECT_NO_THROW(parseSampleBuffer(bytes, 16, tag::kFeed, sink));
    EXPECT_EQ(sink.events, std::vector<std::string>{"format 720x1280"});
}

TEST(SampleBufferTest, AudioBufferCarriesItsPresentationTime) {
    // 3840 bytes are 960 stereo 16-bit frames, or 20 ms at 48 kHz. The time below is 96000 / 48000
    // = 2 seconds.
    const Bytes pcm(3840, 0x11);
    const MediaTime time{96000, 48000, 1, 0};
    const Bytes bytes = body(
        tag::kEat, device::sampleBuffer({device::audioFormatDescriptor(), device::optsRecord(time),
                                         device::audioSampleData(pcm)}));
    RecordingSink sink;
    const SampleBuffer buffer = parseSampleBuffer(bytes, 16, tag::kEat, sink);
    EXPECT_EQ(buffer.presentationTime, time);
    EXPECT_EQ(buffer.format.mediaType, tag::kSoun);
    // The default is 12, so 76 proves that the description was read from the stream.
    EXPECT_EQ(buffer.format.audio.formatFlags, 76u);
    EXPECT_EQ(sink.events, std::vector<std::string>{"audio 3840 @96000"});
}

TEST(SampleBufferTest, AudioPayloadBoundIsInclusive) {
    // One size on the bound and one just above it: 576000 bytes pass and 576001 are refused.
    for (const std::size_t size : {kMaxAudioPayload, kMaxAudioPayload + 1}) {
        const Bytes bytes =
            body(tag::kEat, device::sampleBuffer({device::audioSampleData(Bytes(size, 0))}));
        RecordingSink sink;
        if (size <= kMaxAudioPayload) {
            EXPECT_NO_THROW(parseSampleBuffer(bytes, 16, tag::kEat, sink));
            EXPECT_EQ(sink.events.size(), 1u);
        } else {
            EXPECT_EQ(parseError(bytes, tag::kEat), "Apple audio sample exceeds existing buffer");
        }
    }
}

TEST(SampleBufferTest, UnknownRecordEndsTheBufferWithAWarning) {
    const Bytes bytes =
        body(tag::kFeed,
             device::sampleBuffer(
                 {device::record(fourcc("zzzz"), Bytes{1}),
                  device::videoSampleData(std::vector<std::vector<std::uint8_t>>{{0x65, 1}})}));
    RecordingSink sink;
    // No exception comes, but the NAL unit behind the unknown record is not delivered either: the
    // warning is the one event.
    parseSampleBuffer(bytes, 16, tag::kFeed, sink);
    EXPECT_EQ(sink.events, std::vector<std::string>{"warning 苹果有线未知类型包"});
}

TEST(SampleBufferTest, AvcCLengthsAreSixteenBitBigEndian) {
    // An SPS of 0x0112 = 274 bytes: the whole length is used.
    Bytes sps(0x112, 0xAB);
    // Taking just the low length byte would give 0x12 = 18 bytes, and the PPS would then be looked
    // for in the middle of the SPS.
    sps[0] = 0x67;
    const Bytes bytes =
        feedWith(videoFdscWithExtensions(1080, 1920, extensionsWithAvcC(device::avcC(sps, kPps))));
    RecordingSink sink;
    parseSampleBuffer(bytes, 16, tag::kFeed, sink);
    EXPECT_EQ(sink.sps.size(), 0x112u);
    EXPECT_EQ(sink.pps, kPps);
}

TEST(SampleBufferTest, PictureSizeOutsideOneTo4096IsRefused) {
    // Each bound is tried on each side separately, since one good side must not make up for a bad
    // one. 0xFFFFFFFF would be -1 if the width were handled as signed, and would slip under an
    // upper bound.
    const struct {
        std::uint32_t w;
        std::uint32_t h;
        bool accepted;
    } cases[] = {{0, 1920, false},       {1080, 0, false}, {4097, 100, false}, {100, 4097, false},
                 {0xFFFFFFFF, 4, false}, {1, 1, true},     {4096, 4096, true}, {1170, 2532, true}};
    for (const auto& c : cases) {
        // The rest of the descriptor is well formed, so a refusal can come from the size alone.
        const Bytes bytes = feedWith(
            videoFdscWithExtensions(c.w, c.h, extensionsWithAvcC(device::avcC(kSps, kPps))));
        EXPECT_EQ(parseError(bytes, tag::kFeed),
                  c.accepted ? "" : "Apple video dimensions out of range")
            << c.w << "x" << c.h;
    }
}

TEST(SampleBufferTest, MissingAvcCIsReportedNotThrown) {
    // The extensions are intact and merely lack entry 49. A damaged avcC is another matter: that
    // one throws.
    const Bytes bytes = feedWith(videoFdscWithExtensions(
        640, 480, extensionWithValue(device::record(tag::kStrv, Bytes{'x'}))));
    RecordingSink sink;
    parseSampleBuffer(bytes, 16, tag::kFeed, sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"format 640x480", "no sets"}));
}

TEST(SampleBufferTest, NestedDictionaryEndsAtItsOwnLength) {
    // {49: {105: avcC}} followed by {7: "after"} in the outer dictionary:
    // the entry after the nested one stays in the outer dictionary.
    Bytes extensions;
    RecordWriter w(extensions);
    const std::size_t extn = w.begin(tag::kExtn);
    {
        const std::size_t e = w.begin(tag::kKeyv);
        std::size_t k = w.begin(tag::kIdxk);
        // One key byte here, where the other helpers write two. The reader has to take both forms,
        // and the test expects key 49 all the same.
        w.u8(49);
        w.end(k);
        const std::size_t d = w.begin(tag::kDict);
        const std::size_t inner = w.begin(tag::kKeyv);
        k = w.begin(tag::kIdxk);
        w.u8(105);
        w.end(k);
        w.dataValue(device::avcC(kSps, kPps));
        w.end(inner);
        w.end(d);
        w.end(e);
    }
    {
        const std::size_t e = w.begin(tag::kKeyv);
        const std::size_t k = w.begin(tag::kIdxk);
        w.u8(7);
        w.end(k);
        // An unknown value kind is skipped by its length.
        w.bytes(device::record(fourcc("what"), Bytes{1, 2, 3}));
        w.end(e);
    }
    w.end(extn);
    // parseFormatDescriptor() takes the payload without its "fdsc" header, so the records are
    // joined by hand: 12 is a header plus one word, 16 a header plus two.
    const Bytes payload =
        device::concat({Bytes{12, 0, 0, 0}, le32(tag::kMdia), le32(tag::kVide), Bytes{16, 0, 0, 0},
                        le32(tag::kVdim), le32(64), le32(64), Bytes{12, 0, 0, 0}, le32(tag::kCodc),
                        le32(tag::kAvc1), extensions});
    FormatDescriptor descriptor;
    RecordingSink sink;
    parseFormatDescriptor(payload, descriptor, sink);
    // If the nested dictionary ran past its own end, it would take in entry 7, and the counts
    // would be one outside and two inside.
    ASSERT_EQ(descriptor.extensions.size(), 2u);
    EXPECT_EQ(descriptor.extensions[0].key, 49);
    EXPECT_EQ(descriptor.extensions[0].value.entries.size(), 1u);
    EXPECT_EQ(descriptor.extensions[1].key, 7);
    // The entry keeps its key and its place but holds no value.
    EXPECT_EQ(descriptor.extensions[1].value.kind, QtValue::Kind::Empty);
}

TEST(SampleBufferTest, NumbersOfEveryType) {
    // The first byte picks the type and the rest is little-endian: 3 is a 32-bit integer
    // (0xFFFFFFFE is -2), 4 a 64-bit integer, 5 a float (0x3F800000 is 1.0) and 6 a double. Type 9
    // is unknown and yields an invalid number of 0.0 instead of an exception.
    const struct {
        Bytes bytes;
        bool valid;
        double real;
    } cases[] = {
        {{3, 0xFE, 0xFF, 0xFF, 0xFF}, true, -2.0},
        {{4, 5, 0, 0, 0, 0, 0, 0, 0}, true, 5.0},
        {{5, 0, 0, 0x80, 0x3F}, true, 1.0},
        {{6, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, true, 1.0},
        {{9, 1, 2}, false, 0.0},
    };
    for (const auto& c : cases) {
        const NsNumber n = parseNumber(c.bytes);
        EXPECT_EQ(n.valid, c.valid);
        EXPECT_DOUBLE_EQ(n.real, c.real);
    }
}

// Every refusal of a damaged buffer, one row per error text.
TEST(SampleBufferTest, DamagedBuffersAreRefusedWithTheFailingRead) {
    const Bytes avcC = device::avcC(kSps, kPps);
    // Wraps a string value in `depth` dictionaries from the inside out; a depth of 0 returns the
    // bare string. extensionWithValue() then puts the result in the outermost dictionary.
    auto nested = [](int depth) {
        Bytes value = device::record(tag::kStrv, Bytes{'x'});
        for (int i = 0; i < depth; ++i) {
            Bytes d;
            RecordWriter w(d);
            const std::size_t dict = w.begin(tag::kDict);
            const std::size_t e = w.begin(tag::kKeyv);
            const std::size_t k = w.begin(tag::kIdxk);
            w.u8(1);
            w.end(k);
            w.bytes(value);
            w.end(e);
            w.end(dict);
            value = d;
        }
        return value;
    };
    // 64x64 is within the limits and the codec record is whole, so the parse gets as far as the
    // extensions.
    auto video = [](const Bytes& extensions) {
        return feedWith(videoFdscWithExtensions(64, 64, extensions));
    };
    struct Case {
        const char* text;
        std::uint32_t kind;
        // A function, so a row's bytes are built when its turn comes. Several rows share an error
        // text because one check guards against different damage.
        std::function<Bytes()> make;
    };
    // The rows go roughly in reading order: buffer, subrecords, descriptor, extensions, then avcC.
    // Each breaks one thing and leaves what is read before it intact, so that the named read is
    // the first to fail. For "stia", 144 bytes are two 72-byte entries where one is accepted, and
    // 40 are less than one. The rows that capture by reference use `nested` and `video`, which
    // live as long as the table.
    const Case cases[] = {
        {"truncated Apple sample-buffer length", tag::kFeed,
         [] {
             // 16 bytes stand in front of the buffer, and then 2 of the 4 bytes of its length word
             // follow.
             return Bytes{0x64, 0x65, 0x65, 0x66, 0,    0,    0,    0, 0,
                          0,    0,    0,    0x64, 0x65, 0x65, 0x66, 1, 0};
         }},
        {"truncated Apple sample subpacket header", tag::kFeed,
         [] {
             // Five bytes cannot hold an 8-byte subrecord header, whatever length they announce.
             return body(tag::kFeed, device::record(tag::kSbuf, Bytes{9, 0, 0, 0, 0x74}));
         }},
        {"truncated Apple sample subpacket header", tag::kFeed,
         [] { return body(tag::kFeed, device::record(tag::kSbuf, rawRecord(7, tag::kSary, {}))); }},
        {"truncated Apple sample subpacket", tag::kFeed,
         [] {
             // "satt" is a skipped kind, yet its length is still checked against the bytes left.
             return body(tag::kFeed, device::record(tag::kSbuf, rawRecord(4000, tag::kSatt, {})));
         }},
        {"truncated Apple format descriptor", tag::kFeed,
         [] {
             return body(tag::kFeed, device::record(tag::kSbuf, rawRecord(400, tag::kFdsc, {})));
         }},
        {"truncated Apple sample-count payload", tag::kFeed,
         [] {
             // The length is honest, 8 + 2 = 10, so the subrecord passes. Reading a 4-byte count
             // from 2 bytes is what fails.
             return feedWith(rawRecord(10, tag::kNsmp, Bytes{1, 2}));
         }},
        {"truncated Apple presentation timestamp", tag::kEat,
         [] {
             // 12 bytes are half of a 24-byte media time.
             return body(tag::kEat, device::sampleBuffer({rawRecord(20, tag::kOpts, Bytes(12))}));
         }},
        {"truncated Apple video sample payload", tag::kFeed,
         [] {
             return body(tag::kFeed, device::record(tag::kSbuf, rawRecord(99, tag::kSdat, {})));
         }},
        {"truncated Apple audio sample payload", tag::kEat,
         [] { return body(tag::kEat, device::record(tag::kSbuf, rawRecord(99, tag::kSdat, {}))); }},
        {"Apple audio sample exceeds existing buffer", tag::kEat,
         [] {
             return body(tag::kEat, device::sampleBuffer({device::audioSampleData(Bytes(576001))}));
         }},
        {"truncated Apple H264 NAL length", tag::kFeed,
         [] {
             // Three of the four length bytes.
             return feedWith(device::record(tag::kSdat, Bytes{0, 0, 1}));
         }},
        {"truncated Apple H264 NAL payload", tag::kFeed,
         [] {
             // The unit claims 9 bytes and one is left.
             return feedWith(device::record(tag::kSdat, Bytes{0, 0, 0, 9, 0x65}));
         }},
        {"truncated Apple H264 NAL payload", tag::kFeed,
         [] {
             // Adding this length to a position in 32 bits would wrap round to a small number and
             // pass, so it has to be compared with the bytes left.
             return feedWith(device::record(tag::kSdat, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x65}));
         }},
        {"Apple timing-info count exceeds existing parser capacity", tag::kFeed,
         [] { return feedWith(device::record(tag::kStia, Bytes(144))); }},
        {"truncated Apple timing info", tag::kFeed,
         [] { return feedWith(device::record(tag::kStia, Bytes(40))); }},
        {"truncated Apple media-type descriptor", tag::kFeed,
         [] { return feedWith(device::record(tag::kFdsc, Bytes(11))); }},
        {"truncated Apple video-dimension descriptor", tag::kFeed,
         [] {
             // The media type is whole, and 15 bytes follow where the size record needs 16.
             return feedWith(
                 device::record(tag::kFdsc, device::concat({Bytes{12, 0, 0, 0}, le32(tag::kMdia),
                                                            le32(tag::kVide), Bytes(15)})));
         }},
        {"Apple video dimensions out of range", tag::kFeed,
         [] { return feedWith(videoFdscWithExtensions(0, 0, {})); }},
        {"truncated Apple codec descriptor", tag::kFeed,
         [] {
             // An 8x8 picture is accepted, then 11 bytes follow where the codec record needs 12.
             return feedWith(device::record(
                 tag::kFdsc, device::concat({Bytes{12, 0, 0, 0}, le32(tag::kMdia), le32(tag::kVide),
                                             Bytes{16, 0, 0, 0}, le32(tag::kVdim), le32(8), le32(8),
                                             Bytes(11)})));
         }},
        {"truncated Apple descriptor TLV header", tag::kFeed, [&] { return video(Bytes(7)); }},
        {"truncated Apple descriptor TLV header", tag::kFeed,
         [&] { return video(rawRecord(3, tag::kExtn, Bytes(20))); }},
        {"truncated Apple integer key", tag::kFeed,
         [&] {
             // The record is complete, but a string key stands where an integer key is required.
             return video(device::record(
                 tag::kExtn, device::record(tag::kKeyv, device::record(tag::kStrk, Bytes{'k'}))));
         }},
        {"truncated Apple integer key", tag::kFeed,
         [&] {
             // A length of 5 is below the 8-byte header. The 12 bytes behind it rule out a plain
             // lack of data.
             return video(device::record(
                 tag::kExtn, device::record(tag::kKeyv, rawRecord(5, tag::kIdxk, Bytes(12)))));
         }},
        {"Apple integer key exceeds existing destination", tag::kFeed,
         [&] {
             // The five key bytes are all there, so the key is refused for its size and not as
             // truncated.
             return video(device::record(
                 tag::kExtn, device::record(tag::kKeyv, device::record(tag::kIdxk, Bytes(5)))));
         }},
        {"truncated Apple dictionary value header", tag::kFeed,
         [&] {
             // The key is read, and then 3 bytes are left where the value's 8-byte header should
             // start.
             return video(device::record(
                 tag::kExtn,
                 device::concat({device::record(tag::kIdxk, Bytes{1}), Bytes{1, 2, 3}})));
         }},
        {"truncated Apple boolean value", tag::kFeed,
         [&] { return video(extensionWithValue(rawRecord(9, tag::kBulv, {}))); }},
        {"truncated Apple data value", tag::kFeed,
         [&] { return video(extensionWithValue(rawRecord(90, tag::kDatv, Bytes(4)))); }},
        {"truncated Apple data value", tag::kFeed,
         [&] { return video(extensionWithValue(rawRecord(2, tag::kDatv, Bytes(4)))); }},
        {"truncated Apple string value", tag::kFeed,
         [&] { return video(extensionWithValue(rawRecord(7, tag::kStrv, Bytes(4)))); }},
        {"truncated Apple number value", tag::kFeed,
         [&] { return video(extensionWithValue(rawRecord(30, tag::kNmbv, Bytes{3}))); }},
        {"empty Apple number value", tag::kFeed,
         [&] { return video(extensionWithValue(device::record(tag::kNmbv, {}))); }},
        {"truncated Apple 32-bit number", tag::kFeed,
         [&] {
             // Type 5 needs 4 bytes after the type byte and gets 2.
             return video(extensionWithValue(device::record(tag::kNmbv, Bytes{5, 1, 2})));
         }},
        {"truncated Apple 64-bit number", tag::kFeed,
         [&] {
             // Type 4 needs 8 bytes and gets 4, enough for a 32-bit number but not for this one.
             return video(extensionWithValue(device::record(tag::kNmbv, Bytes{4, 1, 2, 3, 4})));
         }},
        {"Apple dictionary nesting too deep", tag::kFeed,
         [&] { return video(extensionWithValue(nested(kMaxDictionaryDepth + 1))); }},
        {"truncated Apple SPS length", tag::kFeed,
         [&] {
             // The SPS length occupies bytes 6 and 7, so a 7-byte record ends halfway through it.
             return video(extensionsWithAvcC(Bytes{1, 2, 3, 4, 5, 6, 7}));
         }},
        {"truncated Apple SPS payload", tag::kFeed,
         [&] {
             // The SPS claims 9 bytes and has 1.
             return video(extensionsWithAvcC(Bytes{1, 0x64, 0, 0x28, 0xFF, 0xE1, 0, 9, 0x67}));
         }},
        {"truncated Apple PPS length", tag::kFeed,
         [&] {
             // A one-byte SPS and the PPS count are followed by just the first byte of the PPS
             // length.
             return video(
                 extensionsWithAvcC(Bytes{1, 0x64, 0, 0x28, 0xFF, 0xE1, 0, 1, 0x67, 1, 0}));
         }},
        {"truncated Apple PPS payload", tag::kFeed,
         [&] {
             // The PPS length 1, 0 is 256 in big-endian order, with one byte present. Read
             // little-endian it would be 1 and the record would pass, so this row also pins the
             // byte order.
             return video(extensionsWithAvcC(
                 Bytes{1, 0x64, 0, 0x28, 0xFF, 0xE1, 0, 1, 0x67, 1, 1, 0, 0x68}));
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseError(c.make(), c.kind), c.text) << c.text;
    }
    // A well-formed buffer with the same avcC passes.
    EXPECT_EQ(parseError(video(extensionsWithAvcC(avcC)), tag::kFeed), "");
    // One level below the limit passes, while the table's row one level above it is refused.
    EXPECT_EQ(parseError(video(extensionWithValue(nested(kMaxDictionaryDepth - 1))), tag::kFeed),
              "");
}

TEST(SampleBufferTest, SubrecordLengthsBelowTheHeaderNeverLoop) {
    // A reader that advanced by a length of 0 would stay on the same record for good, and one that
    // took 8 off a smaller length would wrap to a huge payload size.
    for (std::uint32_t length = 0; length < 8; ++length) {
        for (const std::uint32_t t : {tag::kSary, tag::kSdat, tag::kNsmp, tag::kFdsc}) {
            // The 16 payload bytes make sure a full header is there, so the length word alone
            // causes the refusal. Skipped and parsed kinds give the same text, which shows that
            // the check comes before the kinds are told apart.
            const Bytes bytes =
                body(tag::kFeed, device::record(tag::kSbuf, rawRecord(length, t, Bytes(16))));
            EXPECT_EQ(parseError(bytes, tag::kFeed), "truncated Apple sample subpacket header")
                << length;
        }
    }
}

}  // namespace
