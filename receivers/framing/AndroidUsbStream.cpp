/*
 * Sorts single USB reads into records and puts large video frames back together from consecutive
 * reads. A read given to stream() goes to continueFrame() while readsLeft_ is above zero;
 * otherwise its header decides, and an accepted video record goes to startFrame(), which sets the
 * count that steers the next calls. handshake() clears that state first and treats its read as a
 * record of its own. Reads must arrive in order and without gaps, because the number of reads, not
 * their content, ends a frame. Geometry text is parsed separately and shares no state with the
 * reader.
 */
#include "receivers/framing/AndroidUsbStream.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include "receivers/framing/AndroidCastPacket.h"

namespace receivers {

namespace {

constexpr auto kHeader = static_cast<std::int64_t>(AndroidCastPacketHeader::kSize);
constexpr auto kChunk = static_cast<std::int64_t>(kUsbChunkBytes);

using Record = AndroidUsbStreamReader::Record;
using Kind = AndroidUsbStreamReader::Kind;

// The payload of the record that starts `read` when all of it is in the
// read; nothing for a negative length or a payload that runs past the read.
std::optional<std::span<const std::uint8_t>> wholePayload(std::span<const std::uint8_t> read,
                                                          std::int32_t length) {
    // The subtraction is signed, so a read shorter than the header gives a negative room instead
    // of wrapping to a huge one. A 16-byte read with length 0 passes and yields an empty payload,
    // which is not the same as no payload.
    if (length < 0 || static_cast<std::int64_t>(read.size()) - kHeader < length) {
        return std::nullopt;
    }
    return read.subspan(AndroidCastPacketHeader::kSize, static_cast<std::size_t>(length));
}

Record parameterSet(const AndroidCastPacketHeader& header, std::span<const std::uint8_t> read) {
    const auto payload = wholePayload(read, header.payloadLength);
    if (!payload) {
        return {};
    }
    // Both callers come here only for Sps or Pps headers, so whatever is not Sps is Pps.
    const bool sps = header.type == static_cast<std::uint32_t>(AndroidCastPacketType::Sps);
    return {sps ? Kind::Sps : Kind::Pps, *payload, header.timestampUs};
}

}  // namespace

void AndroidUsbStreamReader::reset() {
    // frame_ and frameTimestampUs_ stay as they are: continueFrame() returns a span into frame_
    // after calling this, and one of its drop paths still reads the timestamp.
    readsLeft_ = 0;
    nextRead_ = 0;
    frameTotal_ = 0;
    frameValid_ = false;
}

Record AndroidUsbStreamReader::handshake(std::span<const std::uint8_t> read) {
    // Without this, a frame left half assembled would make a later stream() call take a new record
    // for continuation data.
    reset();
    const auto header = AndroidCastPacketHeader::parse(read);
    if (!header) {
        return {};
    }
    switch (static_cast<AndroidCastPacketType>(header->type)) {
        case AndroidCastPacketType::Sps:
        case AndroidCastPacketType::Pps:
            return parameterSet(*header, read);
        case AndroidCastPacketType::DeviceGeometry: {
            if (header->payloadLength >= kUsbGeometryPayloadLimit) {
                return {};
            }
            const auto payload = wholePayload(read, header->payloadLength);
            if (!payload) {
                return {};
            }
            return {Kind::DeviceGeometry, *payload, header->timestampUs};
        }
        default:
            return {};
    }
}

Record AndroidUsbStreamReader::stream(std::span<const std::uint8_t> read) {
    // Must come before the header parse: a continuation read starts with raw payload, and its
    // first 16 bytes could pass for a header.
    if (readsLeft_ > 0) {
        return continueFrame(read);
    }
    const auto header = AndroidCastPacketHeader::parse(read);
    if (!header) {
        return {};
    }
    const std::int32_t length = header->payloadLength;
    switch (static_cast<AndroidCastPacketType>(header->type)) {
        case AndroidCastPacketType::AudioFrame: {
            if (length < kUsbMinAudioPayload || length > kUsbMaxAudioPayload) {
                return {};
            }
            const auto payload = wholePayload(read, length);
            if (!payload) {
                return {};
            }
            return {Kind::AudioFrame, *payload, header->timestampUs};
        }
        case AndroidCastPacketType::Sps:
        case AndroidCastPacketType::Pps:
            return parameterSet(*header, read);
        case AndroidCastPacketType::VideoFrame:
            if (length <= kUsbIgnoredVideoPayload) {
                return {};
            }
            // Refused before startFrame(), so an excessive length neither grows frame_ nor starts
            // a count of reads.
            if (length > kUsbMaxVideoPayload) {
                return {Kind::Oversize, {}, header->timestampUs};
            }
            return startFrame(read, length, header->timestampUs);
        default:
            return {};
    }
}

Record AndroidUsbStreamReader::startFrame(std::span<const std::uint8_t> read, std::int32_t length,
                                          std::int64_t timestampUs) {
    const std::int64_t total = static_cast<std::int64_t>(length) + kHeader;
    if (total <= kChunk) {
        const auto payload = wholePayload(read, length);
        if (!payload) {
            return {Kind::FrameDropped, {}, timestampUs};
        }
        return {Kind::VideoFrame, *payload, timestampUs};
    }
    frameTotal_ = total;
    frameTimestampUs_ = timestampUs;
    // Chunks rounded up, less the one already here. A payload of 20000 makes 20016 bytes, so two
    // chunks and one further read.
    readsLeft_ = (total + kChunk - 1) / kChunk - 1;
    nextRead_ = 1;
    // A short first read spoils the frame, yet the count above still runs, so the reads that
    // follow are consumed and not parsed as headers.
    frameValid_ = static_cast<std::int64_t>(read.size()) >= kChunk;
    if (frameValid_) {
        // The buffer only grows: a smaller frame reuses it without clearing.
        if (frame_.size() < static_cast<std::size_t>(length)) {
            frame_.resize(static_cast<std::size_t>(length));
        }
        std::memcpy(frame_.data(), read.data() + kHeader,
                    static_cast<std::size_t>(kChunk - kHeader));
    }
    return {Kind::FramePart, {}, timestampUs};
}

Record AndroidUsbStreamReader::continueFrame(std::span<const std::uint8_t> read) {
    const std::int64_t index = nextRead_;
    const bool last = readsLeft_ == 1;
    // The header took 16 bytes of chunk 0, so payload positions lag by 16: read 1 lands at 16368.
    // For a payload of 20000 the 3632 bytes remaining there end exactly at 20000.
    const std::int64_t offset = index * kChunk - kHeader;
    const auto size = static_cast<std::int64_t>(read.size());
    ++nextRead_;
    --readsLeft_;
    // A total that is a multiple of the chunk size has a full last read, which the branch below
    // copies like a middle one.
    if (last && frameTotal_ % kChunk != 0) {
        const std::int64_t remaining = frameTotal_ - index * kChunk;
        if (!frameValid_ || size < remaining) {
            reset();
            return {Kind::FrameDropped, {}, frameTimestampUs_};
        }
        std::memcpy(frame_.data() + offset, read.data(), static_cast<std::size_t>(remaining));
    } else if (frameValid_) {
        if (size < kChunk || offset + kChunk > kUsbMaxVideoPayload) {
            // Only marks the frame; returning to the idle state here would expose its later reads
            // to header parsing.
            frameValid_ = false;
        } else {
            std::memcpy(frame_.data() + offset, read.data(), static_cast<std::size_t>(kChunk));
        }
    }
    if (!last) {
        return {Kind::FramePart, {}, frameTimestampUs_};
    }
    const bool whole = frameValid_;
    // Timestamp and length are taken before reset(), which sets frameTotal_ to 0.
    const std::int64_t timestampUs = frameTimestampUs_;
    const auto length = static_cast<std::size_t>(frameTotal_ - kHeader);
    reset();
    if (!whole) {
        return {Kind::FrameDropped, {}, timestampUs};
    }
    return {Kind::VideoFrame, std::span<const std::uint8_t>(frame_.data(), length), timestampUs};
}

AndroidUsbGeometryMessage AndroidUsbGeometryMessage::parse(std::span<const std::uint8_t> payload) {
    // The receiver reads the message as text: it ends at the first NUL.
    const auto end = std::find(payload.begin(), payload.end(), std::uint8_t{0});
    const auto length = static_cast<qsizetype>(end - payload.begin());
    AndroidUsbGeometryMessage message;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(reinterpret_cast<const char*>(payload.data()), length), &error);
    if (error.error != QJsonParseError::NoError) {
        return message;
    }
    // For a JSON array object() is empty, so both lookups give undefined values and the result is
    // NotNumbers.
    const QJsonObject object = document.object();
    const QJsonValue width = object.value(QStringLiteral("deviceWidth"));
    const QJsonValue height = object.value(QStringLiteral("deviceHeight"));
    if (!width.isDouble() || !height.isDouble()) {
        message.status = Status::NotNumbers;
        return message;
    }
    message.status = Status::Numbers;
    message.deviceWidth = width.toInt(0);
    message.deviceHeight = height.toInt(0);
    return message;
}

}  // namespace receivers
