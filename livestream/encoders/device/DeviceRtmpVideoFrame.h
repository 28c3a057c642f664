#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "livestream/encoders/device/DeviceMember.h"

extern "C" {
#include <libavutil/rational.h>
}

// One picture of a device video source's 30 fps stream: limited-range BT.709
// YUV 4:2:0 at the push canvas, as three contiguous planes Y, U, V. Shared by
// pointer between the source and its H.264 encoder and never changed once
// published; frames that repeat one picture share one buffer.
namespace livestream {

template <DeviceSource S>
struct DeviceRtmpVideoFrame {
    std::shared_ptr<const std::vector<std::uint8_t>> data;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::array<std::int32_t, 3> lineSize{};  // width, width/2, width/2
    std::int32_t pixelFormat = 0;            // always AV_PIX_FMT_YUV420P
    AVRational pixelAspect{1, 1};
    std::int64_t pts = 0;  // frame index in the run's output stream
    AVRational timeBase{1, 30};
    double sourceTimestamp = 0.0;  // seconds since start() of the shown input
    std::uint64_t sequence = 0;    // 1, 2, 3 ... since start()
    std::uint64_t requestId = 0;
    std::uint8_t orientation = 0;  // 1 landscape, 2 portrait
};

using AndroidCableRtmpVideoFrame = DeviceRtmpVideoFrame<DeviceSource::AndroidCable>;
using AndroidWifiRtmpVideoFrame = DeviceRtmpVideoFrame<DeviceSource::AndroidWifi>;
using AppleCableRtmpVideoFrame = DeviceRtmpVideoFrame<DeviceSource::AppleCable>;
using AppleWifiRtmpVideoFrame = DeviceRtmpVideoFrame<DeviceSource::AppleWifi>;

}  // namespace livestream
