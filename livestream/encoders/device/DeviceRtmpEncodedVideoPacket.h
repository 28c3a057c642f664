#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "livestream/encoders/device/DeviceMember.h"

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/rational.h>
}

// One H.264 access unit of a device encoder, as the publisher reads it from
// the encoder's queue: the bytes exactly as libavcodec returned them (the
// parameter sets are not repeated in key frames; they travel in the codec
// parameters), its times, the key-frame flag and the numbers that let the
// publisher start at a key frame of its own push, notice lost packets and
// notice a re-opened codec. Shared and never changed once queued.
namespace livestream {

template <DeviceSource S>
struct DeviceRtmpEncodedVideoPacket {
    static constexpr bool kAndroidWifi = S == DeviceSource::AndroidWifi;

    std::shared_ptr<const std::vector<std::uint8_t>> data;
    std::int64_t pts = AV_NOPTS_VALUE;
    std::int64_t dts = AV_NOPTS_VALUE;
    std::int64_t duration = kAndroidWifi ? 3000 : 1;
    AVRational timeBase{1, kAndroidWifi ? 90000 : 30};
    bool keyFrame = false;
    std::uint64_t sequence = 0;           // 1, 2, 3 ... since the encoder's start()
    std::uint64_t encoderGeneration = 0;  // the codec opening that produced it
    std::uint64_t requestId = 0;          // the push it belongs to
};

using AndroidCableRtmpEncodedVideoPacket = DeviceRtmpEncodedVideoPacket<DeviceSource::AndroidCable>;
using AndroidWifiRtmpEncodedVideoPacket = DeviceRtmpEncodedVideoPacket<DeviceSource::AndroidWifi>;
using AppleCableRtmpEncodedVideoPacket = DeviceRtmpEncodedVideoPacket<DeviceSource::AppleCable>;
using AppleWifiRtmpEncodedVideoPacket = DeviceRtmpEncodedVideoPacket<DeviceSource::AppleWifi>;

}  // namespace livestream
