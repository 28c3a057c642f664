#pragma once

#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/rational.h>
}

// One AAC access unit of the live-stream sound, as the publisher reads it:
// raw AAC without ADTS header (the AudioSpecificConfig travels in the codec
// parameters), times in 1/48000 s and the sequence number since the
// encoder's start. Shared and never changed once queued.
namespace livestream {

struct LocalMediaRtmpEncodedAudioPacket {
    std::shared_ptr<const std::vector<std::uint8_t>> data;
    std::int64_t pts = AV_NOPTS_VALUE;
    std::int64_t dts = AV_NOPTS_VALUE;
    std::int64_t duration = 0;
    AVRational timeBase{1, 48000};
    std::uint64_t sequence = 0;
};

}  // namespace livestream
