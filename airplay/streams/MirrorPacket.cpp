/*
 * Turns the raw bytes of mirroring packets into values a decoder can use. The header parser reads
 * fixed offsets, the codec parser picks the H.265 or H.264 form by the tag at byte 4 and gathers
 * parameter sets, and the walk rewrites a decrypted access unit in place. Both codec records must
 * announce 4-byte NAL lengths, which is what lets the walk assume them. Read positions never pass
 * the end, so the unsigned "bytes left" subtractions cannot wrap.
 */
#include "airplay/streams/MirrorPacket.h"

#include <cstdio>
#include <cstring>

#include "airplay/net/SockUtils.h"

namespace airplay {

namespace {

constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};

void appendUnit(mirror_codec_config* out, const uint8_t* unit, size_t size) {
    out->parameterSets.insert(out->parameterSets.end(), kStartCode, kStartCode + 4);
    out->parameterSets.insert(out->parameterSets.end(), unit, unit + size);
    out->unitCount++;
}

uint32_t readU32Be(const uint8_t* p) {
    return read_u32_be(p, 0);
}

uint16_t readU16Be(const uint8_t* p) {
    return read_u16_be(p, 0);
}

// The hvcC record's content (after its box header).
bool parseHvcc(const uint8_t* record, size_t size, mirror_codec_config* out) {
    // The fixed part takes 23 bytes, with version 1 first. The low two bits of byte 21 hold the
    // NAL length size minus one, so 3 means 4 bytes.
    if (size < 23 || record[0] != 1 || (record[21] & 0x03) != 3) {
        return false;
    }
    const int arrays = record[22];
    size_t at = 23;
    bool vps = false;
    bool sps = false;
    bool pps = false;
    for (int a = 0; a < arrays; a++) {
        if (size - at < 3) {
            return false;
        }
        // NAL types 32, 33 and 34 (VPS, SPS, PPS) become 0, 1 and 2; the mask drops the flag bits.
        // Other types, such as 39 for SEI, are stepped over below.
        const int kind = (record[at] & 0x3F) - 32;
        const int count = readU16Be(record + at + 1);
        at += 3;
        for (int n = 0; n < count; n++) {
            if (size - at < 2) {
                return false;
            }
            const size_t unit = readU16Be(record + at);
            at += 2;
            if (unit == 0 || unit > size - at) {
                return false;
            }
            if (kind >= 0 && kind <= 2) {
                appendUnit(out, record + at, unit);
                vps = vps || kind == 0;
                sps = sps || kind == 1;
                pps = pps || kind == 2;
            }
            at += unit;
        }
    }
    return vps && sps && pps;
}

// An "hvc1" visual sample entry: 86 bytes of entry fields, then boxes.
bool parseHvc1(const uint8_t* payload, size_t length, mirror_codec_config* out) {
    size_t end = readU32Be(payload);
    // Size 0 means the entry runs to the end of the payload.
    if (end == 0) {
        end = length;
    }
    if (end > length || end < 86) {
        return false;
    }
    size_t at = 86;
    while (end - at >= 8) {
        size_t box = readU32Be(payload + at);
        if (box == 0) {
            box = end - at;
        }
        // A box under 8 bytes could not hold its own header, and `box - 8` below would wrap.
        if (box < 8 || box > end - at) {
            return false;
        }
        if (memcmp(payload + at + 4, "hvcC", 4) == 0) {
            return parseHvcc(payload + at + 8, box - 8, out);
        }
        at += box;
    }
    return false;
}

// `count` units behind 16-bit big-endian lengths from `at` on, appended with
// start codes; false when one is empty or runs past the end.
bool appendLengthPrefixedUnits(const uint8_t* payload, size_t length, size_t* at, int count,
                               mirror_codec_config* out) {
    for (int n = 0; n < count; n++) {
        if (length - *at < 2) {
            return false;
        }
        const size_t unit = readU16Be(payload + *at);
        *at += 2;
        if (unit == 0 || unit > length - *at) {
            return false;
        }
        appendUnit(out, payload + *at, unit);
        *at += unit;
    }
    return true;
}

bool parseAvcc(const uint8_t* payload, size_t length, mirror_codec_config* out) {
    if (payload[0] != 1 || (payload[4] & 0x03) != 3) {
        return false;
    }
    // Only the low five bits count: 0xE1 gives 1. With one 25-byte SPS, `at` goes from 6 to 33,
    // where the PPS count sits.
    const int spsCount = payload[5] & 0x1F;
    size_t at = 6;
    if (spsCount == 0 || !appendLengthPrefixedUnits(payload, length, &at, spsCount, out) ||
        length - at < 1) {
        return false;
    }
    const int ppsCount = payload[at++];
    return ppsCount != 0 && appendLengthPrefixedUnits(payload, length, &at, ppsCount, out);
}

}  // namespace

mirror_packet_header mirror_parse_header(const uint8_t header[kMirrorHeaderBytes]) {
    mirror_packet_header h;
    h.payloadSize = read_u32_le(header, 0);
    h.type = header[4];
    h.mark = header[6];
    h.timestampRaw = read_u64_le(header, 8);
    const uint64_t seconds = h.timestampRaw >> 32;
    const uint64_t fraction = h.timestampRaw & 0xFFFFFFFFu;
    // The timestamp is 32.32 fixed point: a fraction of 0x80000000 gives 500000000 ns. The product
    // stays below 2^62, so it cannot overflow.
    h.timestampNs = seconds * 1000000000ull + ((fraction * 1000000000ull) >> 32);
    h.widthCheck = read_float_le(header, 16);
    h.heightCheck = read_float_le(header, 20);
    h.sourceWidth = read_float_le(header, 40);
    h.sourceHeight = read_float_le(header, 44);
    h.extra1 = read_float_le(header, 48);
    h.extra2 = read_float_le(header, 52);
    h.width = read_float_le(header, 56);
    h.height = read_float_le(header, 60);
    snprintf(h.dump, sizeof h.dump, "%2.2x %2.2x %2.2x %2.2x ", header[4], header[5], header[6],
             header[7]);
    return h;
}

bool mirror_parse_codec_config(const uint8_t* payload, size_t length, mirror_codec_config* out) {
    *out = mirror_codec_config{};
    if (payload == nullptr || length < 7) {
        return false;
    }
    bool ok = false;
    if (length >= 8 && memcmp(payload + 4, "hvc1", 4) == 0) {
        out->isH265 = true;
        ok = parseHvc1(payload, length, out);
    } else {
        ok = parseAvcc(payload, length, out);
    }
    if (!ok) {
        // Drops units gathered before the failure but keeps the codec kind for the caller.
        const bool isH265 = out->isH265;
        *out = mirror_codec_config{};
        out->isH265 = isH265;
    }
    return ok;
}

mirror_nal_walk mirror_rewrite_nal_units(uint8_t* data, size_t length, mirror_nal_visitor visitor,
                                         void* context) {
    mirror_nal_walk walk;
    size_t at = 0;
    while (length - at >= 4) {
        const uint32_t unit = readU32Be(data + at);
        if (unit == 0 || unit > length - at - 4) {
            return walk;
        }
        // Length and start code are both 4 bytes, so nothing moves. 00 00 00 02 65 88 becomes 00
        // 00 00 01 65 88, and the visitor gets header 0x65, size 2 and offset 0.
        memcpy(data + at, kStartCode, 4);
        walk.unitCount++;
        const uint8_t header = data[at + 4];
        if ((header & 0x80) != 0) {
            return walk;
        }
        if (visitor != nullptr) {
            visitor(context, header, unit, static_cast<uint32_t>(at));
        }
        at += 4 + unit;
    }
    // Rejects 1 to 3 stray bytes at the end and an empty buffer.
    walk.valid = at == length && walk.unitCount > 0;
    return walk;
}

}  // namespace airplay
