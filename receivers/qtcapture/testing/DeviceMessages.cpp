/*
 * Builds the phone's messages from the inside out: the smaller builders return finished records,
 * and those results are passed as spans to the next layer. A subrecord goes into sampleBuffer(),
 * that result into asynPacket(), and the packet that comes out starts with its own length word.
 * Record headers go through RecordWriter, where the value begin() returns has to be handed to
 * end(), inner records before the ones around them. NAL and avcC lengths are written by hand, high
 * byte first. No state is kept between calls.
 */
#include "receivers/qtcapture/testing/DeviceMessages.h"

namespace receivers::qtcapture::device {

// The result is 8 bytes longer than the payload, so an empty payload gives a bare header.
Bytes record(std::uint32_t tag, std::span<const std::uint8_t> payload) {
    Bytes out;
    RecordWriter w(out);
    const std::size_t r = w.begin(tag);
    w.bytes(payload);
    w.end(r);
    return out;
}

Bytes concat(std::initializer_list<std::span<const std::uint8_t>> parts) {
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// On the wire the clock reference precedes the subtype, the reverse of the parameter order. The
// payload starts at byte 28: 4 for the length, 4 tag, 8 clock, 4 subtype, 8 correlation.
Bytes syncPacket(std::uint32_t subtype, std::uint64_t clockReference, std::uint64_t correlation,
                 std::span<const std::uint8_t> payload) {
    Bytes out;
    RecordWriter w(out);
    const std::size_t packet = w.begin(tag::kSync);
    w.u64(clockReference);
    w.u32(subtype);
    w.u64(correlation);
    w.bytes(payload);
    w.end(packet);
    return out;
}

Bytes syncPacketWith(std::uint32_t subtype, std::uint64_t clockReference, std::uint64_t correlation,
                     std::uint64_t value) {
    Bytes payload;
    RecordWriter(payload).u64(value);
    return syncPacket(subtype, clockReference, correlation, payload);
}

// There is no correlation id here, so the payload starts at byte 20, or at 16 once the length word
// is cut off. That 16 is the offset parseSampleBuffer() is given.
Bytes asynPacket(std::uint64_t clockReference, std::uint32_t subtype,
                 std::span<const std::uint8_t> payload) {
    Bytes out;
    RecordWriter w(out);
    const std::size_t packet = w.begin(tag::kAsyn);
    w.u64(clockReference);
    w.u32(subtype);
    w.bytes(payload);
    w.end(packet);
    return out;
}

Bytes avcC(std::span<const std::uint8_t> sps, std::span<const std::uint8_t> pps) {
    Bytes out;
    out.push_back(1);
    // Bytes 1 to 3 repeat the bytes after the SPS's first one. An SPS too short to have them gets
    // fixed values, so even an empty one yields a complete record.
    out.push_back(sps.size() > 1 ? sps[1] : 0x64);
    out.push_back(sps.size() > 2 ? sps[2] : 0);
    out.push_back(sps.size() > 3 ? sps[3] : 0x28);
    out.push_back(0xFF);  // 4-byte NAL lengths
    out.push_back(0xE1);  // one SPS
    // 274 bytes become 0x01 0x12. The upper bits of a larger size are dropped, so both sets must
    // stay below 65536 bytes.
    out.push_back(static_cast<std::uint8_t>(sps.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(sps.size()));
    out.insert(out.end(), sps.begin(), sps.end());
    out.push_back(1);  // one PPS
    out.push_back(static_cast<std::uint8_t>(pps.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(pps.size()));
    out.insert(out.end(), pps.begin(), pps.end());
    return out;
}

namespace {

// Low byte first, unlike the avcC lengths: 105 becomes 0x69 0x00.
void indexKey(RecordWriter& w, std::uint16_t key) {
    const std::size_t k = w.begin(tag::kIdxk);
    w.u8(static_cast<std::uint8_t>(key));
    w.u8(static_cast<std::uint8_t>(key >> 8));
    w.end(k);
}

}  // namespace

Bytes videoFormatDescriptor(std::uint32_t width, std::uint32_t height,
                            std::span<const std::uint8_t> avcCBytes) {
    Bytes out;
    RecordWriter w(out);
    // The subrecords follow in the order the format reader's tests expect: media type, size,
    // codec, then extensions.
    const std::size_t fdsc = w.begin(tag::kFdsc);
    const std::size_t mdia = w.begin(tag::kMdia);
    w.u32(tag::kVide);
    w.end(mdia);
    const std::size_t vdim = w.begin(tag::kVdim);
    w.u32(width);
    w.u32(height);
    w.end(vdim);
    const std::size_t codc = w.begin(tag::kCodc);
    w.u32(tag::kAvc1);
    w.end(codc);
    const std::size_t extn = w.begin(tag::kExtn);
    {
        // A few entries the phone sends besides the avcC.
        const std::size_t e = w.begin(tag::kKeyv);
        indexKey(w, 52);
        w.stringValue("H.264");
        w.end(e);
    }
    {
        const std::size_t e = w.begin(tag::kKeyv);
        indexKey(w, 1);
        w.int32Value(1);
        w.end(e);
    }
    {
        // Two levels, matching kExtensionAtomsKey and kAvcCKey: entry 49 holds a dictionary, and
        // entry 105 inside it holds the avcC bytes.
        const std::size_t e = w.begin(tag::kKeyv);
        indexKey(w, 49);
        const std::size_t atoms = w.begin(tag::kDict);
        const std::size_t inner = w.begin(tag::kKeyv);
        indexKey(w, 105);
        w.dataValue(avcCBytes);
        w.end(inner);
        w.end(atoms);
        w.end(e);
    }
    w.end(extn);
    w.end(fdsc);
    return out;
}

Bytes audioFormatDescriptor() {
    Bytes out;
    RecordWriter w(out);
    const std::size_t fdsc = w.begin(tag::kFdsc);
    const std::size_t mdia = w.begin(tag::kMdia);
    w.u32(tag::kSoun);
    w.end(mdia);
    const std::size_t asbd = w.begin(tag::kAsbd);
    w.f64(48000.0);
    w.u32(tag::kLpcm);
    // Format flags of 76 differ from AudioStreamDescription's default of 12, so a test can tell a
    // value that was read from one left untouched.
    w.u32(76);
    w.u32(4);
    w.u32(1);
    w.u32(4);
    w.u32(2);
    w.u32(16);
    w.u32(0);
    w.end(asbd);
    w.end(fdsc);
    return out;
}

Bytes optsRecord(const MediaTime& presentation) {
    Bytes payload;
    RecordWriter(payload).mediaTime(presentation);
    return record(tag::kOpts, payload);
}

Bytes sampleCountRecord(std::uint32_t count) {
    Bytes payload;
    RecordWriter(payload).u32(count);
    return record(tag::kNsmp, payload);
}

Bytes videoSampleData(const std::vector<std::vector<std::uint8_t>>& units) {
    Bytes payload;
    for (const auto& unit : units) {
        // An empty unit still gets its four length bytes, all zero.
        const auto n = static_cast<std::uint32_t>(unit.size());
        payload.push_back(static_cast<std::uint8_t>(n >> 24));
        payload.push_back(static_cast<std::uint8_t>(n >> 16));
        payload.push_back(static_cast<std::uint8_t>(n >> 8));
        payload.push_back(static_cast<std::uint8_t>(n));
        payload.insert(payload.end(), unit.begin(), unit.end());
    }
    return record(tag::kSdat, payload);
}

Bytes videoSampleData(std::initializer_list<std::span<const std::uint8_t>> units) {
    std::vector<std::vector<std::uint8_t>> copies;
    for (const auto& u : units) {
        copies.emplace_back(u.begin(), u.end());
    }
    // The argument is a vector, so this picks the overload above and does not call itself.
    return videoSampleData(copies);
}

Bytes audioSampleData(std::span<const std::uint8_t> pcm) {
    return record(tag::kSdat, pcm);
}

// The list order becomes the stream order. It matters for audio, where "opts" has to precede
// "sdat" for the samples to be delivered with their time.
Bytes sampleBuffer(std::initializer_list<std::span<const std::uint8_t>> records) {
    Bytes payload;
    for (const auto& r : records) {
        payload.insert(payload.end(), r.begin(), r.end());
    }
    return record(tag::kSbuf, payload);
}

}  // namespace receivers::qtcapture::device
