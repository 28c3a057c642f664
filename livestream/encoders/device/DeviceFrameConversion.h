#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "livestream/encoders/common/PictureScaler.h"

extern "C" {
#include <libavutil/frame.h>
}

// The picture side of the device video sources: the push canvas derived from
// the first picture of a run, and the conversion of one decoded picture of
// any size, format, matrix and range into limited-range BT.709 YUV 4:2:0 of
// exactly the canvas size.
//
// Two modes: the fixed 16:9 canvas (the picture covers the canvas, keeping
// its aspect ratio, and the overhang is cropped symmetrically) and the
// source-shaped canvas (long side 1920, the first picture's aspect ratio;
// every picture is scaled to exactly the canvas).
namespace livestream {

// The smallest even integer not below x; 0 for NaN, infinity, x <= 0 or x
// above 2,147,483,646.
int ceilToEven(double x);
// The nearest even number (halves away from zero), then within 2..1920; 0
// for NaN, infinity, x <= 0 or x above 2,147,483,647.
int roundToEvenCapped(double x);

// Orientation 1 (landscape): 1920 wide; otherwise 1920 high; the other side
// follows the source's aspect ratio. False for a null output, a source side
// below 1, orientation 0 or a side outside 1..1920.
bool computeSourceShapedCanvas(int sourceWidth, int sourceHeight, std::uint8_t orientation,
                               int* canvasWidth, int* canvasHeight);

// The size the picture is scaled to so that it covers the canvas: one side
// equals the canvas side, the other is at least as large, even and rounded
// up. False for null outputs, sizes below 1, a side above 8192 or more than
// 67,108,864 pixels.
bool computeCoverSize(int sourceWidth, int sourceHeight, int canvasWidth, int canvasHeight,
                      int* scaledWidth, int* scaledHeight);

// One device video source's converter: the cached scaler and its
// intermediate picture, from which the canvas is copied (the 16:9 crop is a
// window of it).
//
// Threads: used by the source's frame thread only (release() after it
// ended).
class DeviceFrameConverter {
public:
    // `plainScalerFormat`: hand the scaler the plain twin of a "J" format.
    explicit DeviceFrameConverter(bool plainScalerFormat);
    ~DeviceFrameConverter() = default;
    DeviceFrameConverter(const DeviceFrameConverter&) = delete;
    DeviceFrameConverter& operator=(const DeviceFrameConverter&) = delete;
    DeviceFrameConverter(DeviceFrameConverter&&) = delete;
    DeviceFrameConverter& operator=(DeviceFrameConverter&&) = delete;

    // Converts `input` onto a canvas of canvasWidth x canvasHeight. On
    // success `out` receives a new buffer (Y, then U, then V, strides width
    // and width/2) that nobody writes again; on failure `out` is untouched.
    bool convert(const AVFrame& input, std::uint8_t orientation, bool proportion16_9,
                 int canvasWidth, int canvasHeight,
                 std::shared_ptr<const std::vector<std::uint8_t>>* out);

    // Frees the scaling context and empties the intermediate picture (its
    // capacity is kept).
    void release() { scaler_.release(); }

private:
    bool plainScalerFormat_;
    PictureScaler scaler_;
};

}  // namespace livestream
