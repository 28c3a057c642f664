/*
 * Parses audio and control datagrams, builds resend requests and does the timestamp arithmetic for
 * synchronisation. The parsers copy header fields out but leave payload pointers aimed into the
 * caller's datagram, so that buffer must outlive the result. Unwrapping and sync keep their
 * history in structs the caller owns, updated without locking.
 */
#include "airplay/streams/RtpPacket.h"

#include <algorithm>
#include <cmath>

#include "airplay/net/SockUtils.h"

namespace airplay {

// On false, out is left untouched. Exactly 12 bytes is accepted and gives an empty payload.
bool rtp_parse_audio(const uint8_t* datagram, size_t length, rtp_audio_packet* out) {
    if (datagram == nullptr || length < kRtpHeaderBytes) {
        return false;
    }
    out->payloadType = datagram[1] & 0x7F;
    out->sequence = read_u16_be(datagram, 2);
    out->timestamp = read_u32_be(datagram, 4);
    out->payload = datagram + kRtpHeaderBytes;
    out->payloadLength = length - kRtpHeaderBytes;
    return true;
}

bool rtp_is_silence_marker(const uint8_t* datagram, size_t length) {
    return length == 16 && datagram[12] == 0x00 && datagram[13] == 0x68 && datagram[14] == 0x34 &&
           datagram[15] == 0x00;
}

rtp_control_packet rtp_parse_control(const uint8_t* datagram, size_t length) {
    rtp_control_packet p;
    if (datagram == nullptr || length < 2) {
        return p;
    }
    p.type = datagram[1] & 0x7F;
    // A short or unknown packet still reports its type, but valid stays false.
    if (p.type == kRtpResentAudio && length >= 8) {
        p.valid = true;
        p.resentSequence = read_u16_be(datagram, 6);
        // Bytes 6-7 read above are the inner packet's own sequence field, at its offset 2.
        p.inner = datagram + 4;
        p.innerLength = length - 4;
    } else if (p.type == kRtpTimeSync && length >= 20) {
        p.valid = true;
        p.syncTimestamp = read_u32_be(datagram, 4);
        p.syncNtpWire =
            (static_cast<uint64_t>(read_u32_be(datagram, 8)) << 32) | read_u32_be(datagram, 12);
    }
    return p;
}

void rtp_build_resend_request(uint8_t out[8], uint16_t counter, uint16_t first, uint16_t count) {
    out[0] = 0x80;
    out[1] = 0xD5;
    write_u16_be(out, 2, counter);
    write_u16_be(out, 4, first);
    write_u16_be(out, 6, count);
}

uint64_t rtp_unwrap(rtp_clock* clock, uint32_t timestamp) {
    if (!clock->started) {
        clock->started = true;
        // Starting one full turn up leaves room for a first step backward without going below
        // zero.
        clock->last = static_cast<uint64_t>(timestamp) + (1ull << 32);
        return clock->last;
    }
    const uint32_t low = static_cast<uint32_t>(clock->last);
    // Unsigned wrap gives both distances: from low word 0xFFFFFFF0 to 0x10, forward is 0x20 and
    // backward 0xFFFFFFE0, so the time moves on by 0x20 across the wrap.
    const uint32_t forward = timestamp - low;
    const uint32_t backward = low - timestamp;
    clock->last = forward <= backward ? clock->last + forward : clock->last - backward;
    return clock->last;
}

int rtp_apply_sync(rtp_sync_state* state, int64_t senderNs, uint64_t rtpTime, double nsPerUnit) {
    double base = static_cast<double>(senderNs) - static_cast<double>(rtpTime) * nsPerUnit;
    // The ring overwrites its oldest entry: the ninth pair replaces the first.
    state->index = (state->index + 1) % 8;
    state->pairs[state->index] = {senderNs, rtpTime};
    int counted = 0;
    double senderSum = 0;
    double rtpSum = 0;
    for (int i = 0; i < 8; i++) {
        const rtp_sync_state::Pair& pair = state->pairs[i];
        // A zero sender time marks an unused entry.
        if (pair.senderNs == 0) {
            continue;
        }
        counted++;
        if (i != state->index) {
            // In floating point: the sender chooses both times, and their
            // integer difference can overflow.
            senderSum += static_cast<double>(senderNs) - static_cast<double>(pair.senderNs);
            // The signed cast keeps order: 1000 minus 1480 gives -480, not a huge positive number.
            rtpSum += static_cast<double>(static_cast<int64_t>(rtpTime - pair.rtpTime));
        }
    }
    if (counted >= 2) {
        base += (senderSum - rtpSum * nsPerUnit) / counted;
    }
    // The sender's clocks can put the offset anywhere: an offset that is no
    // number keeps the previous one, and a huge one is held within range.
    if (std::isfinite(base)) {
        // Below the int64_t maximum of about 9.22e18, so the cast is defined.
        constexpr double kLimitNs = 4.0e18;
        state->offsetNs = static_cast<int64_t>(std::clamp(base, -kLimitNs, kLimitNs));
    }
    return counted;
}

}  // namespace airplay
