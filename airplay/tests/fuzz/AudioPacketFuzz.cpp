// libFuzzer target for the audio stream's bytes: the input is a series of
// datagrams (two length bytes each, big-endian) as they reach the data and
// control sockets (the first byte of each picks the socket); they go through
// the RTP and control parsers, the reorder buffer (with the 16-bit PCM
// decoder, so the buffer's own arithmetic is what runs) and, as metadata,
// the DMAP listing parser.

#include <cstddef>
#include <cstdint>

#include "airplay/streams/DmapListing.h"
#include "airplay/streams/RaopBuffer.h"
#include "airplay/streams/RtpPacket.h"

extern "C" int ozraAirplayAudioOne(const uint8_t* data, size_t size) {
    static const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    static const uint8_t kIv[16] = {};
    airplay::dmap_parse_listing(data, size);
    airplay::raop_buffer* buffer =
        airplay::raop_buffer_init(nullptr, kKey, kIv, airplay::AudioDecoderKind::Pcm16);
    airplay::rtp_clock clock;
    airplay::rtp_sync_state sync;
    size_t at = 0;
    while (size - at >= 2) {
        const size_t length = (static_cast<size_t>(data[at]) << 8 | data[at + 1]) % 4096;
        at += 2;
        if (length > size - at) {
            break;
        }
        const uint8_t* datagram = data + at;
        at += length;
        if (length > 0 && (datagram[0] & 1) != 0) {
            const airplay::rtp_control_packet control =
                airplay::rtp_parse_control(datagram, length);
            if (control.valid && control.type == airplay::kRtpTimeSync) {
                airplay::rtp_apply_sync(&sync, static_cast<int64_t>(control.syncNtpWire >> 1),
                                        airplay::rtp_unwrap(&clock, control.syncTimestamp),
                                        22675.0);
            } else if (control.valid && control.innerLength >= 12) {
                airplay::raop_buffer_enqueue(buffer, control.inner, control.innerLength, 0, 0,
                                             true);
            }
            continue;
        }
        airplay::rtp_audio_packet packet;
        if (airplay::rtp_parse_audio(datagram, length, &packet)) {
            airplay::raop_buffer_enqueue(buffer, datagram, length, 0,
                                         airplay::rtp_unwrap(&clock, packet.timestamp), true);
        }
        airplay::raop_buffer_block block;
        while (airplay::raop_buffer_dequeue(buffer, (length & 2) != 0, &block)) {
        }
        airplay::raop_buffer_handle_resends(
            buffer, [](void*, uint16_t, uint16_t) {}, nullptr);
    }
    airplay::raop_buffer_destroy(buffer);
    return 0;
}

#ifndef OZRA_AIRPLAY_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ozraAirplayAudioOne(data, size);
}
#endif
