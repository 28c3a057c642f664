// libFuzzer target for the mirroring stream's bytes: the input is read as the
// receiver reads its connection (128-byte headers, payload sizes checked
// against the cap and the bytes present); codec packets go through the avcC
// and hvc1 parsers, video packets through the NAL length rewrite. The whole
// input is also parsed as one codec record and walked as one access unit.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "airplay/streams/MirrorPacket.h"

extern "C" int ozraAirplayMirrorOne(const uint8_t* data, size_t size) {
    airplay::mirror_codec_config config;
    airplay::mirror_parse_codec_config(data, size, &config);
    std::vector<uint8_t> copy(data, data + size);
    airplay::mirror_rewrite_nal_units(copy.data(), copy.size());

    size_t at = 0;
    while (size - at >= airplay::kMirrorHeaderBytes) {
        const airplay::mirror_packet_header header = airplay::mirror_parse_header(data + at);
        at += airplay::kMirrorHeaderBytes;
        if (!airplay::mirror_payload_size_ok(header.payloadSize) ||
            header.payloadSize > size - at) {
            break;
        }
        std::vector<uint8_t> payload(data + at, data + at + header.payloadSize);
        at += header.payloadSize;
        if (header.type == airplay::kMirrorCodec) {
            airplay::mirror_parse_codec_config(payload.data(), payload.size(), &config);
        } else if (header.type == airplay::kMirrorVideo) {
            airplay::mirror_rewrite_nal_units(payload.data(), payload.size());
        }
    }
    return 0;
}

#ifndef OZRA_AIRPLAY_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ozraAirplayMirrorOne(data, size);
}
#endif
