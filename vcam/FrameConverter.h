#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Picture work of the camera: NV12 scaling, the display transform
// (mirror, flip, clockwise quarter turns), aspect-fit letterboxing into the
// client's size and the NV12 or YUY2 sample output.
//
// convertToSample does it in one pass of libyuv calls into the sample, with
// no intermediate frame: mirror and flip fold into one mirror and a turn (a
// flip is a mirror and a half turn); each plane is scaled first (bilinear),
// to the size it has before its turn, then mirrored and turned, the luma
// straight into the sample's picture area, the chroma merged into it or
// packed with the luma as YUY2 there; only the black bands around it are
// written besides. The chroma is scaled as two planes: libyuv's interleaved
// scaler (UVScale, behind NV12Scale) rounds enlarged values down by about
// 1% (nv12Scale splits them the same way).
// The step-by-step chain (applyDisplayTransform, letterboxNv12, nv12ToYuy2)
// stays as the reference it matches within a few steps.
//
// Threads: none of its own; a ConversionScratch belongs to one thread (a
// pin's streaming thread, or the writer under its mutex).
namespace vcam {

// Reusable buffers; they only grow.
struct ConversionScratch {
    // The step-by-step chain (i420A and i420B also hold convertToSample's
    // luma steps).
    std::vector<std::uint8_t> i420A;
    std::vector<std::uint8_t> i420B;
    std::vector<std::uint8_t> transformed;
    std::vector<std::uint8_t> yuy2I420;
    // convertToSample: the chroma steps, the split chroma, the finished
    // planes and a YUY2 row of black.
    std::vector<std::uint8_t> scaledY;
    std::vector<std::uint8_t> scaledUv;
    std::vector<std::uint8_t> mirroredY;
    std::vector<std::uint8_t> mirroredUv;
    std::vector<std::uint8_t> turnedY;
    std::vector<std::uint8_t> planeU;
    std::vector<std::uint8_t> planeV;
    std::vector<std::uint8_t> blackRow;
};

struct Picture {
    const std::uint8_t* data = nullptr;  // packed NV12, stride = width
    int width = 0;
    int height = 0;
};

// Where a sample goes: the client's buffer and the negotiated picture.
struct SampleTarget {
    std::uint8_t* buffer = nullptr;
    std::size_t bufferSize = 0;
    int width = 0;
    int height = 0;
    bool yuy2 = false;

    std::size_t frameBytes() const {
        const std::size_t pixels =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        return yuy2 ? pixels * 2 : pixels * 3 / 2;
    }
};

struct DisplayTransform {
    bool mirror = false;
    bool flip = false;
    int quarterTurns = 0;  // clockwise, 0..3
};

// NV12 scaling of both planes (bilinear; the chroma split into two planes
// and each scaled like the luma). Sides must be >= 2 and even. Its chroma
// scratch is per thread.
bool nv12Scale(const std::uint8_t* srcY, int srcStrideY, const std::uint8_t* srcUv, int srcStrideUv,
               int srcWidth, int srcHeight, std::uint8_t* dstY, int dstStrideY, std::uint8_t* dstUv,
               int dstStrideUv, int dstWidth, int dstHeight);

// The source itself without a transform; otherwise a picture in
// scratch.transformed. Null for bad arguments.
std::optional<Picture> applyDisplayTransform(const std::uint8_t* nv12, int width, int height,
                                             const DisplayTransform& transform,
                                             ConversionScratch& scratch);

// Where a pw x ph picture goes in a dw x dh frame with its aspect ratio
// kept (even sides and offsets); nullopt when nothing of it fits.
struct LetterboxFit {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};
std::optional<LetterboxFit> letterboxFit(int pictureWidth, int pictureHeight, int dstWidth,
                                         int dstHeight);

// Scales the picture into the middle of the destination (dw x dh NV12,
// stride dw) with its aspect ratio kept; the rest is black.
void letterboxNv12(const Picture& picture, std::uint8_t* dst, int dstWidth, int dstHeight);

// NV12 w x h into YUY2 rows `strideBytes` apart.
bool nv12ToYuy2(const std::uint8_t* nv12, int width, int height, std::uint8_t* dst, int strideBytes,
                ConversionScratch& scratch);

// The whole sample conversion; bytes of the buffer past the picture are
// zeroed. False when nothing usable was written (the caller fills black).
bool convertToSample(const std::uint8_t* nv12, int width, int height, const SampleTarget& target,
                     const DisplayTransform& transform, ConversionScratch& scratch);

// Black picture in the target's format, excess bytes zeroed.
void fillBlack(const SampleTarget& target);

}  // namespace vcam
