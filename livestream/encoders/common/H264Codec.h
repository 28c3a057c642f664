#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "livestream/encoders/common/CodecPump.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

// The H.264 side shared by the live-stream video encoders: opening libx264
// (or FFmpeg's default H.264 encoder when libx264 is missing) for a fixed
// rate-controlled profile, the reusable input picture, and the row copy of a
// published planar picture into it.
//
// Threads: none; each encoder's worker thread uses its own codec.
namespace livestream {

// Everything the encoders set on the codec context. The codec is opened with
// a global header (the parameter sets travel as extradata), BT.709 limited
// range, left chroma siting, 30 fps and square pixels.
struct H264Settings {
    int width = 0;
    int height = 0;
    AVRational timeBase{1, 30};
    std::int64_t bitRate = 0;  // also the minimum and maximum rate (CBR)
    int bufferSize = 0;
    int initialBufferOccupancy = 0;
    int gopSize = 60;
    int maxBFrames = 0;
    int profile = 0;
    int level = -99;  // FF_LEVEL_UNKNOWN: none set
    // Private options, in order; given only to libx264.
    std::vector<std::pair<std::string, std::string>> x264Options;
};

enum class H264OpenError {
    None,
    NoEncoder,   // no H.264 encoder in this FFmpeg build
    NoContext,   // the context could not be allocated
    OpenFailed,  // avcodec_open2 failed; `code` holds its result
};

struct H264OpenResult {
    AVCodecContext* codec = nullptr;  // owned by the caller; null on failure
    H264OpenError error = H264OpenError::None;
    int code = 0;
    bool isLibx264 = false;
};

// Finds the encoder ("libx264", else the default for H.264), sets
// `settings` on a new context and opens it.
H264OpenResult openH264Encoder(const H264Settings& settings);

// The reusable YUV 4:2:0 input picture of `width` x `height` (32-byte
// aligned). Null with `failure` set ("allocate H.264 input frame" with
// ENOMEM, or "allocate H.264 input pixels" with the returned code).
AVFrame* allocateH264Input(int width, int height, CodecFailure* failure);

// A published picture: three contiguous planes Y, U, V in `bytes`.
struct PlanarPicture {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    int width = 0;
    int height = 0;
    int lineSize[3] = {0, 0, 0};
};

enum class InputCopy {
    Copied,
    Mismatch,     // the picture's geometry does not fit the input picture
    NotWritable,  // av_frame_make_writable failed; `code` holds its result
};

// Copies `picture` row by row into `input` (made writable first, as the
// codec may still hold the previous picture) and stamps it with `pts`,
// BT.709 limited range and left chroma siting. Mismatch when the input is
// missing, a side is below 1 or odd, a line size is too small, the sizes
// differ or the bytes are too few for the planes.
InputCopy copyPictureToInput(const PlanarPicture& picture, std::int64_t pts, AVFrame* input,
                             int* code);

}  // namespace livestream
