#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

// Scales a decoded picture of any size, format, matrix and range into
// limited-range BT.709 YUV 4:2:0 in a private buffer, from which windows are
// copied onto push canvases.
//
// Two properties of libswscale shape it. The scaler may write a little past
// the end of each output row, so the buffer's rows carry slack and a canvas
// is only ever written by the row copy. And a context made for equal sizes
// and equal ranges copies planes without converting, so the range is given
// when the context is made, not changed afterwards.
//
// Threads: one user thread (a video source's frame thread).
namespace livestream {

class PictureScaler {
public:
    PictureScaler() = default;
    ~PictureScaler();
    PictureScaler(const PictureScaler&) = delete;
    PictureScaler& operator=(const PictureScaler&) = delete;
    PictureScaler(PictureScaler&&) = delete;
    PictureScaler& operator=(PictureScaler&&) = delete;

    // Scales `frame`, handed to the scaler as `format`, to width x height
    // (both even). The context is reused while the parameters stay the same.
    // False when libswscale refuses or delivers another number of rows.
    bool scale(const AVFrame& frame, AVPixelFormat format, int width, int height);

    // Copies the scaled picture's window at (x, y) of size width x height
    // (all even) onto a canvas of three contiguous planes (strides
    // canvasWidth, canvasWidth / 2) at (canvasX, canvasY).
    void copyWindow(int x, int y, int width, int height, std::uint8_t* canvas, int canvasWidth,
                    int canvasHeight, int canvasX, int canvasY) const;

    // Frees the context and empties the buffer (its capacity is kept).
    void release();

private:
    struct Key {
        int sourceWidth = 0;
        int sourceHeight = 0;
        int format = -1;
        bool fullRange = false;
        int colorspace = -1;
        int width = 0;
        int height = 0;
        bool operator==(const Key&) const = default;
    };

    SwsContext* context_ = nullptr;
    Key key_;
    std::vector<std::uint8_t> buffer_;
    std::size_t offsets_[3] = {0, 0, 0};
    int strides_[3] = {0, 0, 0};
};

}  // namespace livestream
