#pragma once

// The datagrams of the AirPlay audio stream and the arithmetic on their
// timestamps: RTP audio packets on the data socket; time-sync (0x54) and
// resent-audio (0x56) packets on the control socket; the 8-byte resend
// request the receiver sends. Multi-byte fields are big-endian.
//
// Pure functions and small value types: no sockets, no threads, no clocks.
// Every field is read only after the datagram's length was checked.

#include <cstddef>
#include <cstdint>

namespace airplay {

constexpr size_t kRtpHeaderBytes = 12;
// The largest datagram read from either socket.
constexpr size_t kRtpMaxDatagramBytes = 32768;

enum RtpControlType : uint8_t {
    kRtpTimeSync = 0x54,
    kRtpResentAudio = 0x56,
};

struct rtp_audio_packet {
    uint8_t payloadType = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    const uint8_t* payload = nullptr;  // inside the datagram
    size_t payloadLength = 0;
};

// An audio packet (data socket, or the inner packet of a resent one); false
// below 12 bytes.
bool rtp_parse_audio(const uint8_t* datagram, size_t length, rtp_audio_packet* out);

// The 16-byte packet some senders send before the first sync (bytes 12-15
// 00 68 34 00); it carries no audio.
bool rtp_is_silence_marker(const uint8_t* datagram, size_t length);

struct rtp_control_packet {
    uint8_t type = 0;  // byte 1 AND 0x7F
    // 0x54: RTP time of the sync point and the sender's NTP wire time.
    uint32_t syncTimestamp = 0;
    uint64_t syncNtpWire = 0;
    // 0x56: the resent audio packet inside (from byte 4), when long enough.
    const uint8_t* inner = nullptr;
    size_t innerLength = 0;
    uint16_t resentSequence = 0;
    bool valid = false;  // long enough for its type (0x54: 20, 0x56: 8)
};

rtp_control_packet rtp_parse_control(const uint8_t* datagram, size_t length);

// The receiver's request for `count` packets from `first` on.
void rtp_build_resend_request(uint8_t out[8], uint16_t counter, uint16_t first, uint16_t count);

// Unwraps 32-bit RTP timestamps into a 64-bit running time. The first value
// of a run becomes v + 2^32; later ones move forward or backward by the
// shorter way round (a tie goes forward).
struct rtp_clock {
    bool started = false;
    uint64_t last = 0;
};
uint64_t rtp_unwrap(rtp_clock* clock, uint32_t timestamp);

// The mapping from RTP time to the sender's clock, from the last 8 sync
// packets: sender time = RTP time * nsPerUnit + offset.
struct rtp_sync_state {
    struct Pair {
        int64_t senderNs = 0;
        uint64_t rtpTime = 0;
    };
    Pair pairs[8];
    int index = 0;  // the first pair goes into entry 1
    int64_t offsetNs = 0;
};
// Stores one pair and recomputes the offset; the number of pairs used.
int rtp_apply_sync(rtp_sync_state* state, int64_t senderNs, uint64_t rtpTime, double nsPerUnit);

// Sequence order modulo 2^16: true when a comes before b.
inline bool rtp_sequence_before(uint16_t a, uint16_t b) {
    return static_cast<int16_t>(static_cast<uint16_t>(a - b)) < 0;
}

}  // namespace airplay
