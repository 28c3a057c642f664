/*
 * Reads, writes and recognises the records of the phone's byte stream. A position counts as a
 * record only when its header is in range, its payload is complete and the content suits the type,
 * since a few matching header bytes can occur by chance. That content check serves both the
 * resynchronisation search and the resumable search for a connection's first record. The latter
 * carries its progress in the caller's scan state.
 */
#include "receivers/framing/AndroidCastPacket.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace receivers {

namespace {

// Assembled byte by byte, so neither the host's byte order nor the pointer's alignment matters: 01
// 02 00 00 gives 513.
std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t readU64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(readU32(p)) |
           (static_cast<std::uint64_t>(readU32(p + 4)) << 32);
}

void writeU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// One scan for any NAL header byte (after a start code) whose type lies in
// [low, high]; the first byte is tested by the caller.
bool containsNalTypeInRange(const std::uint8_t* payload, std::int64_t length, int low, int high) {
    // The bound keeps the byte after a 3-byte start code readable; the 4-byte form needs one more
    // and tests for it itself. Payloads under four bytes never enter the loop.
    for (std::int64_t k = 0; k + 3 < length; ++k) {
        std::int64_t header = -1;
        if (payload[k] == 0 && payload[k + 1] == 0 && payload[k + 2] == 1) {
            header = k + 3;
        } else if (k + 4 < length && payload[k] == 0 && payload[k + 1] == 0 &&
                   payload[k + 2] == 0 && payload[k + 3] == 1) {
            header = k + 4;
        }
        if (header >= 0) {
            // The low five bits of an H.264 NAL header are its type: 0x67 gives 7, 0x65 gives 5.
            const int type = payload[header] & 0x1F;
            if (type >= low && type <= high) {
                return true;
            }
        }
    }
    return false;
}

// Expects a length of at least 1, because the video case reads the first byte untested. Callers
// check the length first.
bool payloadFitsType(std::uint32_t type, const std::uint8_t* payload, std::int64_t length) {
    switch (static_cast<AndroidCastPacketType>(type)) {
        case AndroidCastPacketType::Sps:
            return containsNalType(payload, length, 7);
        case AndroidCastPacketType::Pps:
            return containsNalType(payload, length, 8);
        case AndroidCastPacketType::VideoFrame: {
            // Accepts a frame that starts directly with a NAL header. With a start code in front
            // the first byte is 0, which is out of range, and the scan below decides.
            const int first = payload[0] & 0x1F;
            if (first >= 1 && first <= 23) {
                return true;
            }
            return containsNalTypeInRange(payload, length, 1, 23);
        }
        case AndroidCastPacketType::DeviceGeometry: {
            const auto g = parseDeviceGeometry(payload, length);
            return g && g->deviceWidth > 0 && g->deviceHeight > 0;
        }
        default:
            return false;
    }
}

}  // namespace

std::optional<AndroidCastPacketHeader> AndroidCastPacketHeader::parse(
    std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kSize) {
        return std::nullopt;
    }
    AndroidCastPacketHeader h;
    h.type = readU32(bytes.data());
    // The signed cast turns lengths from 0x80000000 up into negative numbers, so FF FF FF FF
    // becomes -1 and fails the callers' minimum of 1.
    h.payloadLength = static_cast<std::int32_t>(readU32(bytes.data() + 4));
    h.timestampUs = static_cast<std::int64_t>(readU64(bytes.data() + 8));
    return h;
}

void AndroidCastPacketHeader::write(std::uint8_t* out) const {
    writeU32(out, type);
    writeU32(out + 4, static_cast<std::uint32_t>(payloadLength));
    const auto ts = static_cast<std::uint64_t>(timestampUs);
    // Low half first, matching the order in which parse() joins the two halves.
    writeU32(out + 8, static_cast<std::uint32_t>(ts));
    writeU32(out + 12, static_cast<std::uint32_t>(ts >> 32));
}

bool containsNalType(const std::uint8_t* payload, std::int64_t length, int nalType) {
    if (payload == nullptr || length < 1) {
        return false;
    }
    // Covers a payload without a start code; the loop only looks behind start codes.
    if ((payload[0] & 0x1F) == nalType) {
        return true;
    }
    for (std::int64_t k = 0; k + 3 < length; ++k) {
        std::int64_t header = -1;
        if (payload[k] == 0 && payload[k + 1] == 0 && payload[k + 2] == 1) {
            header = k + 3;
        } else if (k + 4 < length && payload[k] == 0 && payload[k + 1] == 0 &&
                   payload[k + 2] == 0 && payload[k + 3] == 1) {
            header = k + 4;
        }
        if (header >= 0 && (payload[header] & 0x1F) == nalType) {
            return true;
        }
    }
    return false;
}

bool isKeyFrame(const std::uint8_t* payload, std::int64_t length) {
    return containsNalType(payload, length, 5);
}

std::int32_t maxPayloadLength(std::uint32_t type) {
    switch (type) {
        case 1:
        case 2:
        case 4:
            return 65536;
        case 3:
            return 16777216;
        // Type 5, audio, also lands here: with a limit of 0 no length of 1 or more can pass.
        default:
            return 0;
    }
}

std::optional<AndroidDeviceGeometry> parseDeviceGeometry(const std::uint8_t* payload,
                                                         std::int64_t length) {
    if (payload == nullptr || length < 1 || length > 65536) {
        return std::nullopt;
    }
    QJsonParseError error{};
    // fromRawData does not copy, so the payload must stay valid during the parse. The result holds
    // only integers and does not refer to it.
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(payload),
                                                        static_cast<qsizetype>(length)),
                                &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = doc.object();
    AndroidDeviceGeometry g;
    // toInt also falls back to 0 for a string or a fraction, so a wrongly typed size later fails
    // the greater-than-zero test.
    g.deviceWidth = object.value(QStringLiteral("deviceWidth")).toInt(0);
    g.deviceHeight = object.value(QStringLiteral("deviceHeight")).toInt(0);
    return g;
}

bool isPlausiblePacketAt(std::span<const std::uint8_t> buffer, std::size_t position) {
    // The position is compared first, because the unsigned subtraction would wrap for one past the
    // end.
    if (position > buffer.size() || buffer.size() - position < AndroidCastPacketHeader::kSize) {
        return false;
    }
    const auto header = AndroidCastPacketHeader::parse(buffer.subspan(position));
    if (!header || header->type < 1 || header->type > 4) {
        return false;
    }
    const std::int32_t length = header->payloadLength;
    if (length < 1 || length > maxPayloadLength(header->type)) {
        return false;
    }
    const std::size_t start = position + AndroidCastPacketHeader::kSize;
    if (buffer.size() - start < static_cast<std::size_t>(length)) {
        return false;
    }
    return payloadFitsType(header->type, buffer.data() + start, length);
}

std::int64_t findNextPacketHeader(std::span<const std::uint8_t> buffer, std::size_t from) {
    // Starts one past the given position, so a caller standing on a rejected record moves forward.
    for (std::size_t p = from + 1; p + AndroidCastPacketHeader::kSize <= buffer.size(); ++p) {
        if (isPlausiblePacketAt(buffer, p)) {
            return static_cast<std::int64_t>(p);
        }
    }
    return -1;
}

void scanForFirstVideoRecord(std::span<const std::uint8_t> buffer, std::size_t limit,
                             FirstVideoRecordScan& scan) {
    using Status = FirstVideoRecordScan::Status;
    // Found and Exhausted are final; further calls leave the state as it is.
    if (scan.status != Status::NeedMore) {
        return;
    }
    constexpr std::size_t kHeader = AndroidCastPacketHeader::kSize;
    // Every failed candidate can cost a pass over its payload, and candidates may overlap, so the
    // work is bounded separately from the bytes received. A limit of 1000 allows 4000 examined
    // bytes.
    const std::uint64_t workLimit = 4 * static_cast<std::uint64_t>(limit);
    std::size_t p = scan.position;
    for (; p + kHeader <= buffer.size(); ++p) {
        const auto header = AndroidCastPacketHeader::parse(buffer.subspan(p));
        const std::int32_t length = header->payloadLength;
        if (header->type < 1 || header->type > 4 || length < 1 ||
            length > maxPayloadLength(header->type)) {
            continue;
        }
        const std::size_t end = p + kHeader + static_cast<std::size_t>(length);
        if (end > limit) {
            continue;  // cannot prove anything within the limit
        }
        if (end > buffer.size()) {
            // Waits at this header; the next call parses it again with more bytes. As the record
            // ends within the limit but beyond the buffer, fewer than limit bytes have arrived, so
            // the wait cannot outlast the limit.
            scan.position = p;
            return;
        }
        scan.examinedBytes += static_cast<std::uint64_t>(length);
        if (payloadFitsType(header->type, buffer.data() + p + kHeader, length)) {
            scan.status = Status::Found;
            scan.position = p;
            return;
        }
        // Tested after the content check, so a fitting record still counts even when it is the one
        // that exceeds the work limit.
        if (scan.examinedBytes > workLimit) {
            break;
        }
    }
    // Fewer than 16 bytes remain from here unless the work limit ended the loop. With 20 bytes and
    // no valid header, positions 0 to 4 are done and the search resumes at 5.
    scan.position = p;
    if (buffer.size() >= limit || scan.examinedBytes > workLimit) {
        scan.status = Status::Exhausted;
    }
}

}  // namespace receivers
