#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "livestream/encoders/common/PictureScaler.h"

extern "C" {
#include <libavutil/frame.h>
}

// The picture side of the local-media video source: any decoded picture
// fitted inside the push canvas (aspect ratio kept, centred on even
// offsets, black bars around it) as limited-range BT.709 YUV 4:2:0.
namespace livestream {

// The push canvases the local-media path accepts: 1920x1080 and 1080x1920.
bool isLocalMediaCanvas(int width, int height);

// The fitted size of a `sourceWidth` x `sourceHeight` picture inside the
// canvas: one side the canvas side, the other following the aspect ratio,
// each rounded down to even, within 2..the canvas side.
void fitInsideCanvas(int sourceWidth, int sourceHeight, int canvasWidth, int canvasHeight,
                     int* fittedWidth, int* fittedHeight);

// A black canvas picture (Y 16, U and V 128); empty for another size or when
// memory runs out.
std::shared_ptr<const std::vector<std::uint8_t>> makeBlankCanvas(int width, int height);

// Converts `input` onto the canvas through `scaler` (kept by the caller
// across conversions). On success `out` receives a new buffer; on failure it
// is untouched.
bool convertLocalMediaFrame(const AVFrame& input, int canvasWidth, int canvasHeight,
                            PictureScaler& scaler,
                            std::shared_ptr<const std::vector<std::uint8_t>>* out);

}  // namespace livestream
