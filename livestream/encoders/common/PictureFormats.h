#pragma once

#include <memory>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

// Picture helpers shared by the live-stream video sources: references to
// decoded pictures, the full-range "J" pixel formats, and the colour set-up
// that turns any decoded picture into limited-range BT.709.
namespace livestream {

// A new reference to the frame's buffers (av_frame_clone, no pixel copy),
// released with av_frame_free by the last holder; empty when the clone fails.
std::shared_ptr<const AVFrame> cloneFrameShared(const AVFrame* frame);

// True for the five full-range "J" formats (YUVJ420P, 422P, 444P, 440P,
// 411P).
bool isFullRangePixelFormat(int format);
// The plain twin of a "J" format; every other format unchanged.
AVPixelFormat plainPixelFormat(AVPixelFormat format);

// The scaler's coefficient set for the frame's colour matrix: BT.709, FCC,
// BT.601 (BT.470BG, SMPTE 170M) or SMPTE 240M as tagged; an untagged or other
// matrix is BT.709 for pictures at least 1280 wide or more than 576 high,
// else BT.601. No frame: BT.601.
int swsColorspaceForFrame(const AVFrame* frame);

// The picture counts as full range when tagged so or when its format is a
// "J" format.
bool frameIsFullRange(const AVFrame& frame);

// Sets the scaler's conversion from the frame's matrix and range to BT.709
// limited range, brightness 0, contrast and saturation 1.0. False when the
// scaler refuses.
bool setBt709LimitedConversion(SwsContext* scaler, const AVFrame& frame);

}  // namespace livestream
