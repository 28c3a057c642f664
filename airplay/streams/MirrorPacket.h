#pragma once

// The bytes of the screen-mirroring stream: the 128-byte little-endian packet
// header, the codec configuration record of a type-1 packet (avcC, or an
// "hvc1" sample entry holding hvcC) and the walk that turns a decrypted
// access unit's 4-byte big-endian NAL lengths into Annex-B start codes.
//
// Pure functions over bytes from the network: no state, no threads, no
// allocation beyond the returned values. Every length read from the bytes is
// checked against the bytes present before it is used.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace airplay {

constexpr size_t kMirrorHeaderBytes = 128;
// Payloads above this size are a protocol error: a screen's access unit is
// far smaller, and the size field is the sender's unchecked word.
constexpr uint32_t kMirrorMaxPayloadBytes = 32u * 1024u * 1024u;

enum MirrorPacketType : uint8_t {
    kMirrorVideo = 0,
    kMirrorCodec = 1,
    kMirrorHeartbeat = 2,
    kMirrorReport = 5,
};

struct mirror_packet_header {
    uint32_t payloadSize = 0;
    uint8_t type = 0;
    uint8_t mark = 0;           // byte 6: pause/resume mark of type 1
    uint64_t timestampRaw = 0;  // NTP form: seconds << 32 | fraction
    uint64_t timestampNs = 0;   // the same in nanoseconds (no epoch shift)
    float widthCheck = 0, heightCheck = 0;
    float sourceWidth = 0, sourceHeight = 0;
    float extra1 = 0, extra2 = 0;
    float width = 0, height = 0;
    char dump[16] = "";  // "%2.2x " of bytes 4 to 7
};

mirror_packet_header mirror_parse_header(const uint8_t header[kMirrorHeaderBytes]);
// True for a size the receiver reads (0 included, above the cap refused).
inline bool mirror_payload_size_ok(uint32_t size) {
    return size <= kMirrorMaxPayloadBytes;
}
// Pause marks 0x56/0x5E, resume marks 0x16/0x1E of a type-1 header.
inline bool mirror_mark_pauses(uint8_t mark) {
    return mark == 0x56 || mark == 0x5E;
}
inline bool mirror_mark_resumes(uint8_t mark) {
    return mark == 0x16 || mark == 0x1E;
}

struct mirror_codec_config {
    bool isH265 = false;
    std::vector<uint8_t> parameterSets;  // Annex-B, 00 00 00 01 before each
    int unitCount = 0;
};

// Parses a type-1 payload. False (and `out` cleared) for a missing, short or
// malformed record, or one without the parameter sets it must carry (H.264:
// at least one SPS and one PPS; H.265: at least one VPS, SPS and PPS).
bool mirror_parse_codec_config(const uint8_t* payload, size_t length, mirror_codec_config* out);

// Called for each NAL unit the walk meets: its header byte, its size and the
// payload bytes processed before it.
using mirror_nal_visitor = void (*)(void* context, uint8_t header, uint32_t size,
                                    uint32_t processed);

struct mirror_nal_walk {
    bool valid = false;
    int unitCount = 0;
};

// Rewrites each 4-byte big-endian NAL length of `data` into 00 00 00 01 in
// place. Valid only when every length is non-zero, fits the bytes left, no
// header byte has its forbidden bit set, the walk ends exactly at the end
// and met at least one unit. `data` is left partly rewritten when invalid.
mirror_nal_walk mirror_rewrite_nal_units(uint8_t* data, size_t length,
                                         mirror_nal_visitor visitor = nullptr,
                                         void* context = nullptr);

}  // namespace airplay
