#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

// One picture of the local-media video source's 30 fps stream: limited-range
// BT.709 YUV 4:2:0 on the push canvas (1920x1080 or 1080x1920), the played
// picture fitted inside with black bars, as three contiguous planes Y, U,
// V. Shared by pointer and never changed once published.
namespace livestream {

struct LocalMediaRtmpVideoFrame {
    std::shared_ptr<const std::vector<std::uint8_t>> data;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::array<std::int32_t, 3> lineSize{};  // width, width/2, width/2
    std::int32_t pixelFormat = 0;            // always AV_PIX_FMT_YUV420P
    AVRational pixelAspect{1, 1};
    std::int64_t pts = 0;  // frame index since the run began
    AVRational timeBase{1, 30};
    double sourceTimestamp = 0.0;  // presentation time of the shown picture (0 before the first)
    std::uint64_t sequence = 0;    // 1, 2, 3 ... since start()
};

}  // namespace livestream
