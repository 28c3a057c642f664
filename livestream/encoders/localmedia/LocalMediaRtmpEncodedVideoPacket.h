#pragma once

#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/rational.h>
}

// One H.264 access unit of the local-media encoder, as the publisher reads
// it: the bytes as libavcodec returned them, times in 1/30 s, the key-frame
// flag and the sequence number since the encoder's start. Shared and never
// changed once queued.
namespace livestream {

struct LocalMediaRtmpEncodedVideoPacket {
    std::shared_ptr<const std::vector<std::uint8_t>> data;
    std::int64_t pts = AV_NOPTS_VALUE;
    std::int64_t dts = AV_NOPTS_VALUE;
    std::int64_t duration = 1;
    AVRational timeBase{1, 30};
    bool keyFrame = false;
    std::uint64_t sequence = 0;
};

}  // namespace livestream
