/*
 * Walks the tagged records of one sample buffer, passing media to the sink as it is met and
 * gathering the other values in the returned SampleBuffer. A format descriptor leads on to the
 * picture size, the extensions dictionary and from there the H.264 parameter sets. The sink also
 * steers: false from onVideoFormat ends that descriptor, false from onAudioSamples ends the
 * buffer. Malformed lengths throw CableTruncation, but sink calls made before the throw are not
 * undone. Record order matters, since audio is delivered with the presentation time read so far.
 */
#include "receivers/qtcapture/SampleBuffer.h"

namespace receivers::qtcapture {
namespace {

// Does no check of its own; the caller must have made sure that four bytes exist at `at`.
std::uint32_t bigEndian32(std::span<const std::uint8_t> b, std::uint64_t at) {
    return (static_cast<std::uint32_t>(b[at]) << 24) |
           (static_cast<std::uint32_t>(b[at + 1]) << 16) |
           (static_cast<std::uint32_t>(b[at + 2]) << 8) | static_cast<std::uint32_t>(b[at + 3]);
}

// Splits the payload into units, each behind a big-endian length, unlike the little-endian lengths
// of the records around it. With 00 00 00 05 at 0, the unit is bytes 4 to 8 and the next length is
// at 9. The sink gets views into `payload`, and units ahead of a truncated one have already been
// delivered when the error is thrown.
void readVideoSamples(std::span<const std::uint8_t> payload, SampleBufferSink& sink) {
    const CableReader reader(payload);
    std::uint64_t at = 0;
    while (at < payload.size()) {
        reader.require(at, 4, "truncated Apple H264 NAL length");
        const std::uint64_t length = bigEndian32(payload, at);
        const auto unit = reader.span(at + 4, length, "truncated Apple H264 NAL payload");
        // A zero length is accepted and stepped over without a call to the sink.
        if (!unit.empty()) {
            sink.onVideoNalUnit(unit);
        }
        at += 4 + length;
    }
}

// Reads three times back to back, 72 bytes, in the order duration, presentation, decode.
SampleTimingInfo readTiming(const CableReader& reader, std::uint64_t at) {
    const char* const what = "truncated Apple timing info";
    SampleTimingInfo info;
    info.duration = reader.mediaTime(at, what);
    info.presentation = reader.mediaTime(at + kMediaTimeSize, what);
    info.decode = reader.mediaTime(at + 2 * kMediaTimeSize, what);
    return info;
}

}  // namespace

void parseFormatDescriptor(std::span<const std::uint8_t> payload, FormatDescriptor& descriptor,
                           SampleBufferSink& sink) {
    const CableReader reader(payload);
    reader.require(0, 12, "truncated Apple media-type descriptor");
    descriptor.mediaType = reader.u32(8, "truncated Apple media-type descriptor");
    std::uint64_t at = 12;
    // The sound branch needs at least 8 bytes after the media type and makes no sink call; picture
    // size, codec and extensions keep what `descriptor` already held.
    if (descriptor.mediaType == tag::kSoun) {
        const char* const what = "truncated Apple descriptor TLV header";
        reader.require(at, kRecordHeaderSize, what);
        if (reader.u32(at + 4, what) == tag::kAsbd) {
            at += kRecordHeaderSize;
        }
        descriptor.audio.formatFlags = 76;
        return;
    }
    const char* const dimensions = "truncated Apple video-dimension descriptor";
    // A 16-byte record: 8 bytes of header, then width and height, which puts them at payload
    // offsets 20 and 24.
    reader.require(at, 16, dimensions);
    descriptor.width = reader.u32(at + 8, dimensions);
    descriptor.height = reader.u32(at + 12, dimensions);
    at += 16;
    // The picture size sizes buffers and divides the tier geometry.
    if (descriptor.width < 1 || descriptor.width > kMaxPictureSide || descriptor.height < 1 ||
        descriptor.height > kMaxPictureSide) {
        throw CableTruncation("Apple video dimensions out of range");
    }
    // Asked only after the range check, so the sink sees sides from 1 to kMaxPictureSide. On false
    // the codec and extensions stay unread and no parameter-set call follows; parseSampleBuffer
    // still goes on with the next record.
    if (!sink.onVideoFormat(descriptor.width, descriptor.height)) {
        return;
    }
    reader.require(at, 12, "truncated Apple codec descriptor");
    descriptor.codecType = reader.u32(at + 8, "truncated Apple codec descriptor");
    at += 12;
    // `at` is 40 here (12 + 16 + 12). The sink doubles as the receiver of parse warnings.
    descriptor.extensions = parseIndexDictionary(payload, at, tag::kExtn, &sink);
    const auto sets = extractParameterSets(descriptor.extensions);
    if (sets) {
        sink.onParameterSets(sets->sps, sets->pps);
    } else {
        sink.onMissingParameterSets();
    }
}

// Returns nothing when the atoms dictionary or its avcC bytes are absent, but throws when avcC is
// present and too short. The first entry with both the right key and the right kind wins; one with
// the right key and another kind is passed over.
std::optional<ParameterSets> extractParameterSets(const IndexedEntries& extensions) {
    const QtValue* atoms = nullptr;
    for (const auto& [key, value] : extensions) {
        if (key == kExtensionAtomsKey && value.kind == QtValue::Kind::Dictionary) {
            atoms = &value;
            break;
        }
    }
    if (atoms == nullptr) {
        return std::nullopt;
    }
    const QtValue* avcC = nullptr;
    for (const auto& [key, value] : atoms->entries) {
        if (key == kAvcCKey && value.kind == QtValue::Kind::Bytes) {
            avcC = &value;
            break;
        }
    }
    if (avcC == nullptr) {
        return std::nullopt;
    }
    // avcC: version, profile, compatibility, level, length size, SPS count,
    // u16 big-endian SPS length at 6, the SPS, PPS count, u16 big-endian PPS
    // length, the PPS.
    const std::span<const std::uint8_t> b = avcC->bytes;
    const CableReader reader(b);
    // Bytes 6 and 7 are indexed directly below, so at least 8 must exist.
    if (b.size() <= 7) {
        throw CableTruncation("truncated Apple SPS length");
    }
    const std::uint64_t spsLength = (static_cast<std::uint64_t>(b[6]) << 8) | b[7];
    ParameterSets sets;
    sets.sps = reader.span(8, spsLength, "truncated Apple SPS payload");
    // Guards the direct indexing of the PPS length. With an SPS of 20 bytes at 8 to 27, the PPS
    // count is at 28, its length at 29 and 30, and the PPS starts at 31, so 31 bytes are the
    // minimum.
    if (b.size() <= spsLength + 10) {
        throw CableTruncation("truncated Apple PPS length");
    }
    const std::uint64_t ppsLength =
        (static_cast<std::uint64_t>(b[spsLength + 9]) << 8) | b[spsLength + 10];
    sets.pps = reader.span(spsLength + 11, ppsLength, "truncated Apple PPS payload");
    return sets;
}

SampleBuffer parseSampleBuffer(std::span<const std::uint8_t> body, std::uint64_t offset,
                               std::uint32_t kind, SampleBufferSink& sink) {
    const CableReader reader(body);
    SampleBuffer buffer;
    buffer.kind = kind;
    reader.require(offset, 4, "truncated Apple sample-buffer length");
    offset += kRecordHeaderSize;  // the buffer's own header (tag not checked)
    // One leftover byte is ignored, while 2 to 7 leftover bytes fail the header check. If nothing
    // follows the buffer's own header, the loop does not run and only `kind` has been set.
    while (offset + 1 < body.size()) {
        const char* const headerText = "truncated Apple sample subpacket header";
        reader.require(offset, kRecordHeaderSize, headerText);
        const std::uint64_t length = reader.u32(offset, headerText);
        const std::uint32_t recordTag = reader.u32(offset + 4, headerText);
        // The length includes the header. A smaller one would make the subtraction in `payload`
        // wrap, and a zero would keep `offset` from advancing.
        if (length < kRecordHeaderSize) {
            throw CableTruncation(headerText);
        }
        // The record must lie inside the body; `what` names the read.
        auto payload = [&](const char* what) {
            return reader.span(offset + kRecordHeaderSize, length - kRecordHeaderSize, what);
        };
        switch (recordTag) {
            case tag::kFdsc: {
                const auto bytes = payload("truncated Apple format descriptor");
                buffer.hasFormatDescriptor = true;
                parseFormatDescriptor(bytes, buffer.format, sink);
                break;
            }
            case tag::kNsmp: {
                const auto bytes = payload("truncated Apple sample-count payload");
                // A fresh reader over the payload alone makes a record that is too short fail
                // instead of reading on into the next one.
                buffer.sampleCount =
                    CableReader(bytes).u32(0, "truncated Apple sample-count payload");
                break;
            }
            case tag::kOpts: {
                const auto bytes = payload("truncated Apple presentation timestamp");
                buffer.presentationTime =
                    CableReader(bytes).mediaTime(0, "truncated Apple presentation timestamp");
                break;
            }
            case tag::kSary:
            case tag::kSatt:
            case tag::kSsiz:
                // Called just for its bounds check; the contents are not used.
                payload("truncated Apple sample subpacket");
                break;
            case tag::kSdat:
                // The packet kind decides how the data is read: "feed" means video units, any
                // other kind is handled as audio.
                if (kind == tag::kFeed) {
                    readVideoSamples(payload("truncated Apple video sample payload"), sink);
                } else {
                    const auto pcm = payload("truncated Apple audio sample payload");
                    if (pcm.size() > kMaxAudioPayload) {
                        throw CableTruncation("Apple audio sample exceeds existing buffer");
                    }
                    // An "opts" record has to come before "sdat" for its time to reach the sink.
                    // On false the remaining records are left unread and the buffer is returned as
                    // filled so far.
                    if (!sink.onAudioSamples(pcm, buffer.presentationTime)) {
                        return buffer;
                    }
                }
                break;
            case tag::kStia: {
                const auto bytes = payload("truncated Apple timing info");
                // A payload with room for two or more entries is refused; one too short for a full
                // entry throws in readTiming.
                if (bytes.size() / kTimingInfoSize > 1) {
                    throw CableTruncation(
                        "Apple timing-info count exceeds existing parser capacity");
                }
                buffer.timing.push_back(readTiming(CableReader(bytes), 0));
                break;
            }
            default:
                // An unknown tag is not skipped by its length: parsing stops with a warning, and
                // what was read before it is returned.
                sink.warning("苹果有线未知类型包");
                return buffer;
        }
        // The cases that get here have called `payload`, so the record is known to lie inside the
        // body and `offset` ends at most at its size.
        offset += length;
    }
    return buffer;
}

}  // namespace receivers::qtcapture
