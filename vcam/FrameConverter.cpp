/*
 * Turns NV12 pictures into what a camera client asked for: mirrored, flipped, turned, scaled into
 * a black-banded frame, and left as NV12 or packed as YUY2, with libyuv doing the pixel work.
 * convertToSample() does all of this in one call, straight into the client's buffer. The separate
 * steps are there too: applyDisplayTransform() yields a Picture that letterboxNv12() can place in
 * a frame, and nv12ToYuy2() packs such a frame. Work buffers live in the caller's
 * ConversionScratch, which must not serve two calls at once; nv12Scale() keeps its own for each
 * thread.
 */
#include "vcam/FrameConverter.h"

#include <algorithm>
#include <cstring>

#include <libyuv/convert.h>
#include <libyuv/convert_from.h>
#include <libyuv/planar_functions.h>
#include <libyuv/rotate.h>
#include <libyuv/scale.h>
#include <libyuv/scale_uv.h>

namespace vcam {

namespace {

// I420 planes packed one after another (U after Y, V after U).
struct I420View {
    std::uint8_t* y;
    std::uint8_t* u;
    std::uint8_t* v;
    int width;
    int height;
    int chromaWidth() const { return width / 2; }
};

// Lays the three planes out in `buffer`, which grows when too small. Growing may move the storage
// and leave earlier views of the same buffer dangling. For 640x480, U starts at byte 307200 and V
// at 384000.
I420View i420In(std::vector<std::uint8_t>& buffer, int width, int height) {
    const std::size_t ySize = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t cSize = ySize / 4;
    if (buffer.size() < ySize + 2 * cSize) {
        buffer.resize(ySize + 2 * cSize);
    }
    return {buffer.data(), buffer.data() + ySize, buffer.data() + ySize + cSize, width, height};
}

// NV12 has one chroma pair for each 2x2 block, so sides must be even and at least 2.
bool validPictureSides(int width, int height) {
    return width >= 2 && height >= 2 && (width & 1) == 0 && (height & 1) == 0;
}

}  // namespace

// Scales luma and chroma apart. The checks come before the first write, so false leaves the
// destination untouched. The strides are not checked and must cover the widths.
bool nv12Scale(const std::uint8_t* srcY, int srcStrideY, const std::uint8_t* srcUv, int srcStrideUv,
               int srcWidth, int srcHeight, std::uint8_t* dstY, int dstStrideY, std::uint8_t* dstUv,
               int dstStrideUv, int dstWidth, int dstHeight) {
    if (srcY == nullptr || srcUv == nullptr || dstY == nullptr || dstUv == nullptr ||
        !validPictureSides(srcWidth, srcHeight) || !validPictureSides(dstWidth, dstHeight)) {
        return false;
    }
    libyuv::ScalePlane(srcY, srcStrideY, srcWidth, srcHeight, dstY, dstStrideY, dstWidth, dstHeight,
                       libyuv::kFilterBilinear);
    // The chroma as two planes, each scaled like the luma: libyuv's
    // interleaved scaler (UVScale) rounds every enlarged value down, 128
    // to 127 and 240 to 238, which tints every scaled frame.
    const int cw = srcWidth / 2;
    const int ch = srcHeight / 2;
    const int dcw = dstWidth / 2;
    const int dch = dstHeight / 2;
    // One buffer per thread, kept between calls, so concurrent callers do not share it and frames
    // of a steady size allocate just once.
    thread_local std::vector<std::uint8_t> planes;
    const std::size_t source = static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch);
    const std::size_t scaled = static_cast<std::size_t>(dcw) * static_cast<std::size_t>(dch);
    // Room for U and V at both sizes. From 1280x720 to 640x360 that is 2 * (230400 + 57600) =
    // 576000 bytes.
    if (planes.size() < 2 * (source + scaled)) {
        planes.resize(2 * (source + scaled));
    }
    std::uint8_t* u = planes.data();
    std::uint8_t* v = u + source;
    std::uint8_t* scaledU = v + source;
    std::uint8_t* scaledV = scaledU + scaled;
    libyuv::SplitUVPlane(srcUv, srcStrideUv, u, cw, v, cw, cw, ch);
    libyuv::ScalePlane(u, cw, cw, ch, scaledU, dcw, dcw, dch, libyuv::kFilterBilinear);
    libyuv::ScalePlane(v, cw, cw, ch, scaledV, dcw, dcw, dch, libyuv::kFilterBilinear);
    libyuv::MergeUVPlane(scaledU, dcw, scaledV, dcw, dstUv, dstStrideUv, dcw, dch);
    return true;
}

// Applies mirror, flip and clockwise quarter turns in this order. The Picture owns no pixels: it
// points either at `nv12` or at scratch.transformed, so it holds until that source goes away or
// the scratch is used for the next transform.
std::optional<Picture> applyDisplayTransform(const std::uint8_t* nv12, int width, int height,
                                             const DisplayTransform& transform,
                                             ConversionScratch& scratch) {
    if (nv12 == nullptr || !validPictureSides(width, height)) {
        return std::nullopt;
    }
    // Keeps the low two bits, so 5 acts as 1 and -1 as 3.
    const int turns = transform.quarterTurns & 3;
    if (!transform.mirror && !transform.flip && turns == 0) {
        return Picture{nv12, width, height};
    }
    // Two buffers take turns: each step reads `current` and writes `other`, then the views are
    // swapped, so the newest picture is always in `current` and no pixels are copied for the swap.
    I420View current = i420In(scratch.i420A, width, height);
    I420View other = i420In(scratch.i420B, width, height);
    const std::uint8_t* uv = nv12 + static_cast<std::size_t>(width) * height;
    if (libyuv::NV12ToI420(nv12, width, uv, width, current.y, width, current.u,
                           current.chromaWidth(), current.v, current.chromaWidth(), width,
                           height) != 0) {
        return std::nullopt;
    }
    if (transform.mirror) {
        if (libyuv::I420Mirror(current.y, width, current.u, width / 2, current.v, width / 2,
                               other.y, width, other.u, width / 2, other.v, width / 2, width,
                               height) != 0) {
            return std::nullopt;
        }
        std::swap(current, other);
    }
    if (transform.flip) {
        // A negative height makes libyuv read the rows bottom-up.
        if (libyuv::I420Copy(current.y, width, current.u, width / 2, current.v, width / 2, other.y,
                             width, other.u, width / 2, other.v, width / 2, width, -height) != 0) {
            return std::nullopt;
        }
        std::swap(current, other);
    }
    for (int turn = 0; turn < turns; ++turn) {
        const int w = current.width;
        const int h = current.height;
        // The turned picture is h wide and w high.
        other.width = h;
        other.height = w;
        // A turn changes the sides but not the area, so the buffer still fits and the planes start
        // at the same offsets. 640x480 becomes 480x640 with the same 307200 luma bytes.
        const std::size_t ySize = static_cast<std::size_t>(w) * h;
        other.u = other.y + ySize;
        other.v = other.u + ySize / 4;
        if (libyuv::I420Rotate(current.y, w, current.u, w / 2, current.v, w / 2, other.y, h,
                               other.u, h / 2, other.v, h / 2, w, h, libyuv::kRotate90) != 0) {
            return std::nullopt;
        }
        std::swap(current, other);
    }
    const int outW = current.width;
    const int outH = current.height;
    // Sized exactly, unlike the other work buffers: a full luma plane, then half as much
    // interleaved chroma.
    scratch.transformed.resize(static_cast<std::size_t>(outW) * outH * 3 / 2);
    std::uint8_t* outY = scratch.transformed.data();
    std::uint8_t* outUv = outY + static_cast<std::size_t>(outW) * outH;
    if (libyuv::I420ToNV12(current.y, outW, current.u, outW / 2, current.v, outW / 2, outY, outW,
                           outUv, outW, outW, outH) != 0) {
        return std::nullopt;
    }
    return Picture{scratch.transformed.data(), outW, outH};
}

// Finds the largest even-sided rectangle with the picture's aspect ratio and centres it. 1920x1080
// into 640x480 is wider than the target, so the width is 640, the height 640 / 1.778 = 360, and y
// = (480 - 360) / 2 = 60.
std::optional<LetterboxFit> letterboxFit(int pictureWidth, int pictureHeight, int dstWidth,
                                         int dstHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) {
        return std::nullopt;
    }
    const float sourceAspect = static_cast<float>(pictureWidth) / static_cast<float>(pictureHeight);
    const float destAspect = static_cast<float>(dstWidth) / static_cast<float>(dstHeight);
    LetterboxFit fit;
    if (sourceAspect > destAspect) {
        fit.width = dstWidth;
        fit.height = static_cast<int>(static_cast<float>(dstWidth) / sourceAspect + 0.5f);
    } else {
        fit.height = dstHeight;
        fit.width = static_cast<int>(static_cast<float>(dstHeight) * sourceAspect + 0.5f);
    }
    fit.width &= ~1;
    fit.height &= ~1;
    // A very thin picture can vanish: 2000x2 into 640x480 gives a height of 1, which becomes 0
    // when made even.
    if (fit.width <= 0 || fit.height <= 0) {
        return std::nullopt;
    }
    // The corner has to be even as well, or the chroma would sit half a sample off. A height of
    // 362 in 480 gives 59, which becomes 58, so the lower band is 2 rows taller.
    fit.x = ((dstWidth - fit.width) / 2) & ~1;
    fit.y = ((dstHeight - fit.height) / 2) & ~1;
    return fit;
}

void letterboxNv12(const Picture& picture, std::uint8_t* dst, int dstWidth, int dstHeight) {
    if (picture.data == nullptr || dst == nullptr || picture.width <= 0 || picture.height <= 0 ||
        dstWidth <= 0 || dstHeight <= 0) {
        return;
    }
    const std::size_t ySize = static_cast<std::size_t>(dstWidth) * dstHeight;
    const std::optional<LetterboxFit> fit =
        letterboxFit(picture.width, picture.height, dstWidth, dstHeight);
    // Black bands only where the picture does not cover the frame.
    if (!fit || fit->width != dstWidth || fit->height != dstHeight) {
        // Black in video range: luma 16 with neutral chroma 128.
        std::memset(dst, 16, ySize);
        std::memset(dst + ySize, 128, ySize / 2);
    }
    if (!fit) {
        return;
    }
    const std::uint8_t* srcUv =
        picture.data + static_cast<std::size_t>(picture.width) * picture.height;
    std::uint8_t* dstY = dst + static_cast<std::size_t>(fit->y) * dstWidth + fit->x;
    // Chroma has half the rows but as many bytes per row as luma, so y is halved and x is not.
    // With y = 60 in a 640x480 frame, luma starts at row 60 and chroma at row 30 of its plane.
    std::uint8_t* dstUv = dst + ySize + static_cast<std::size_t>(fit->y / 2) * dstWidth + fit->x;
    nv12Scale(picture.data, picture.width, srcUv, picture.width, picture.width, picture.height,
              dstY, dstWidth, dstUv, dstWidth, fit->width, fit->height);
}

// Goes through I420 in a scratch buffer of its own, so the source may lie in one of the other
// scratch buffers. The stride must hold at least 2 bytes per pixel.
bool nv12ToYuy2(const std::uint8_t* nv12, int width, int height, std::uint8_t* dst, int strideBytes,
                ConversionScratch& scratch) {
    if (nv12 == nullptr || dst == nullptr || width < 1 || height < 1 || (width & 1) != 0 ||
        (height & 1) != 0 || strideBytes < 2 * width) {
        return false;
    }
    I420View i420 = i420In(scratch.yuy2I420, width, height);
    const std::uint8_t* uv = nv12 + static_cast<std::size_t>(width) * height;
    if (libyuv::NV12ToI420(nv12, width, uv, width, i420.y, width, i420.u, width / 2, i420.v,
                           width / 2, width, height) != 0) {
        return false;
    }
    return libyuv::I420ToYUY2(i420.y, width, i420.u, width / 2, i420.v, width / 2, dst, strideBytes,
                              width, height) == 0;
}

namespace {

// Makes the buffer at least `bytes` long and never shrinks it. What it holds is left over from
// earlier use, and the pointer is good until the buffer grows again.
std::uint8_t* grown(std::vector<std::uint8_t>& buffer, std::size_t bytes) {
    if (buffer.size() < bytes) {
        buffer.resize(bytes);
    }
    return buffer.data();
}

// Writes `row` (rowBytes long, pattern from its start) into the parts of the
// rows of `plane` that lie outside the picture's rectangle.
void fillBands(std::uint8_t* plane, std::size_t stride, int rows, int rowBytes, int top, int height,
               int left, int width, const std::uint8_t* row) {
    // All horizontal values are bytes, not pixels. In a 1280-byte row with left 160 and width 960,
    // the first and last 160 bytes are written and the picture's bytes between them are left
    // alone.
    for (int r = 0; r < rows; ++r) {
        std::uint8_t* line = plane + static_cast<std::size_t>(r) * stride;
        if (r < top || r >= top + height) {
            std::memcpy(line, row, static_cast<std::size_t>(rowBytes));
            continue;
        }
        std::memcpy(line, row, static_cast<std::size_t>(left));
        std::memcpy(line + left + width, row, static_cast<std::size_t>(rowBytes - left - width));
    }
}

// A borrowed plane: it may point at the source frame, a scratch buffer or the client's sample, and
// frees nothing.
struct Plane {
    const std::uint8_t* data = nullptr;
    int stride = 0;
};

// One plane of w x h scaled (bilinear) to sw x sh, mirrored and turned, in
// that order, each step by libyuv. The last step writes into `out` (stride
// outStride); with no step at all the source itself is the result, or is
// copied into `out` when `copy` is set. `a` and `b` hold the steps between.
Plane transformPlane(Plane source, int w, int h, int sw, int sh, bool mirror,
                     libyuv::RotationMode mode, std::uint8_t* out, int outStride, bool copy,
                     std::vector<std::uint8_t>& a, std::vector<std::uint8_t>& b) {
    const bool scale = sw != w || sh != h;
    const bool turn = mode != libyuv::kRotate0;
    // Counted beforehand so that target() can tell which step is the last and let it write to
    // `out` directly, which saves a final copy.
    int steps = (scale ? 1 : 0) + (mirror ? 1 : 0) + (turn ? 1 : 0);
    if (steps == 0) {
        if (!copy) {
            return source;
        }
        libyuv::CopyPlane(source.data, source.stride, out, outStride, w, h);
        return {out, outStride};
    }
    // Scaling comes first, so the buffers between steps hold pictures of sw x sh.
    const std::size_t bytes = static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh);
    std::vector<std::uint8_t>* spare[] = {&a, &b};
    int nextSpare = 0;
    // Where the step writes: `out` for the last one, a spare buffer else.
    const auto target = [&](int* stride) {
        if (--steps == 0) {
            *stride = outStride;
            return out;
        }
        *stride = sw;
        // At most two steps come before the last one, so with all three the path is scale into
        // `a`, mirror into `b`, turn into `out`. A step therefore does not write the buffer it
        // reads.
        return grown(*spare[nextSpare++ % 2], bytes);
    };
    Plane current = source;
    if (scale) {
        int stride = 0;
        std::uint8_t* to = target(&stride);
        libyuv::ScalePlane(current.data, current.stride, w, h, to, stride, sw, sh,
                           libyuv::kFilterBilinear);
        current = {to, stride};
    }
    if (mirror) {
        int stride = 0;
        std::uint8_t* to = target(&stride);
        libyuv::MirrorPlane(current.data, current.stride, to, stride, sw, sh);
        current = {to, stride};
    }
    if (turn) {
        int stride = 0;
        std::uint8_t* to = target(&stride);
        // Takes the size before the turn. After a quarter turn the result is sh wide and sw high,
        // and outStride has to fit that width.
        libyuv::RotatePlane(current.data, current.stride, to, stride, sw, sh, mode);
        current = {to, stride};
    }
    return current;
}

}  // namespace

// Builds the whole sample in one pass: zeroed tail, black bands, then luma and chroma. Bad
// arguments return false before the buffer is touched.
bool convertToSample(const std::uint8_t* nv12, int width, int height, const SampleTarget& target,
                     const DisplayTransform& transform, ConversionScratch& scratch) {
    if (nv12 == nullptr || target.buffer == nullptr || width < 1 || height < 1 ||
        target.width < 1 || target.height < 1 || (width & 1) != 0 || (height & 1) != 0 ||
        (target.width & 1) != 0 || (target.height & 1) != 0 ||
        target.bufferSize < target.frameBytes()) {
        return false;
    }
    const std::size_t frameBytes = target.frameBytes();
    if (target.bufferSize > frameBytes) {
        // Clears what lies behind the frame, so that the client does not get stale bytes in a
        // larger buffer.
        std::memset(target.buffer + frameBytes, 0, target.bufferSize - frameBytes);
    }
    // Mirror, then flip, then clockwise turns = an optional mirror, then
    // turns (a flip is a mirror followed by a half turn).
    const bool mirror = transform.mirror != transform.flip;
    // A flip with one turn becomes a mirror and (1 + 2) & 3 = 3 turns. Mirror and flip together
    // cancel the mirror and leave a half turn.
    const int turns = ((transform.quarterTurns & 3) + (transform.flip ? 2 : 0)) & 3;
    const bool sideways = (turns & 1) != 0;
    const int dw = target.width;
    const int dh = target.height;
    // The fit is made for the picture as it will be shown, so after an odd number of turns its
    // sides are exchanged first.
    const std::optional<LetterboxFit> fit =
        letterboxFit(sideways ? height : width, sideways ? width : height, dw, dh);

    // The black bands: all of the frame when no picture fits, none when it
    // covers the frame.
    std::uint8_t* buffer = target.buffer;
    const LetterboxFit area = fit ? *fit : LetterboxFit{0, 0, 0, dh};
    const bool banded = area.width != dw || area.height != dh;
    if (banded && target.yuy2) {
        std::uint8_t* black = grown(scratch.blackRow, static_cast<std::size_t>(dw) * 2);
        for (int i = 0; i < dw * 2; i += 2) {
            // YUY2 stores Y U Y V, so the even bytes are luma and the odd ones are chroma.
            black[i] = 16;
            black[i + 1] = 128;
        }
        // Two bytes per pixel, so x and width are doubled, while rows stay as they are.
        fillBands(buffer, static_cast<std::size_t>(dw) * 2, dh, dw * 2, area.y, area.height,
                  area.x * 2, area.width * 2, black);
    } else if (banded) {
        std::uint8_t* black = grown(scratch.blackRow, static_cast<std::size_t>(dw));
        std::memset(black, 16, static_cast<std::size_t>(dw));
        fillBands(buffer, static_cast<std::size_t>(dw), dh, dw, area.y, area.height, area.x,
                  area.width, black);
        // The luma bands are finished, so the same row can be refilled for the chroma bands.
        std::memset(black, 128, static_cast<std::size_t>(dw));
        fillBands(buffer + static_cast<std::size_t>(dw) * dh, static_cast<std::size_t>(dw), dh / 2,
                  dw, area.y / 2, area.height / 2, area.x, area.width, black);
    }
    if (!fit) {
        // No picture fits, and the frame is already black all over, which counts as a valid
        // sample.
        return true;
    }
    const int fw = fit->width;
    const int fh = fit->height;
    // The picture's size before its turn.
    const int sw = sideways ? fh : fw;
    // Scaling happens before the turn, so the sides are exchanged here. 1280x720 turned once into
    // a 1280x720 target fits as 404x720; it is scaled to 720x404 and then turned.
    const int sh = sideways ? fw : fh;
    const std::uint8_t* srcUv = nv12 + static_cast<std::size_t>(width) * height;
    std::uint8_t* dstY = buffer + static_cast<std::size_t>(fit->y) * dw + fit->x;
    std::uint8_t* dstUv = buffer + static_cast<std::size_t>(dw) * dh +
                          static_cast<std::size_t>(fit->y / 2) * dw + fit->x;
    // Same format, size and orientation: the planes are copied without the detour of splitting and
    // merging the chroma.
    if (!target.yuy2 && turns == 0 && !mirror && sw == width && sh == height) {
        libyuv::CopyPlane(nv12, width, dstY, dw, fw, fh);
        libyuv::CopyPlane(srcUv, width, dstUv, dw, fw, fh / 2);
        return true;
    }
    constexpr libyuv::RotationMode kClockwise[] = {libyuv::kRotate0, libyuv::kRotate90,
                                                   libyuv::kRotate180, libyuv::kRotate270};
    const libyuv::RotationMode mode = kClockwise[turns];
    // Luma: into the sample (NV12) or beside it (YUY2).
    const std::size_t fitted = static_cast<std::size_t>(fw) * static_cast<std::size_t>(fh);
    // For YUY2 the luma still has to be packed, so it may stay in the source frame when no step is
    // needed. For NV12 it must reach the sample, hence the copy flag.
    const Plane y = target.yuy2 ? transformPlane({nv12, width}, width, height, sw, sh, mirror, mode,
                                                 grown(scratch.turnedY, fitted), fw, false,
                                                 scratch.i420A, scratch.i420B)
                                : transformPlane({nv12, width}, width, height, sw, sh, mirror, mode,
                                                 dstY, dw, true, scratch.i420A, scratch.i420B);
    // Chroma: split at the source's size, each plane scaled, mirrored and
    // turned on its own (libyuv's interleaved scaler rounds every value
    // down by a step), then merged into the sample or packed with the luma.
    const int cw = width / 2;
    const int ch = height / 2;
    const std::size_t sourceChroma = static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch);
    // mirroredY and mirroredUv hold the split U and V here. They must differ from the buffers
    // passed to transformPlane() below, or a step would overwrite its own source.
    std::uint8_t* splitU = grown(scratch.mirroredY, sourceChroma);
    std::uint8_t* splitV = grown(scratch.mirroredUv, sourceChroma);
    libyuv::SplitUVPlane(srcUv, width, splitU, cw, splitV, cw, cw, ch);
    std::uint8_t* u = grown(scratch.planeU, fitted / 4);
    std::uint8_t* v = grown(scratch.planeV, fitted / 4);
    const Plane planeU = transformPlane({splitU, cw}, cw, ch, sw / 2, sh / 2, mirror, mode, u,
                                        fw / 2, false, scratch.scaledY, scratch.scaledUv);
    // Can reuse scaledY and scaledUv, because the finished U plane lies in planeU or still in the
    // split buffer.
    const Plane planeV = transformPlane({splitV, cw}, cw, ch, sw / 2, sh / 2, mirror, mode, v,
                                        fw / 2, false, scratch.scaledY, scratch.scaledUv);
    if (!target.yuy2) {
        libyuv::MergeUVPlane(planeU.data, planeU.stride, planeV.data, planeV.stride, dstUv, dw,
                             fw / 2, fh / 2);
        return true;
    }
    // fit->x is even, so the picture starts at a whole Y U Y V group.
    std::uint8_t* dstYuy2 =
        buffer + static_cast<std::size_t>(fit->y) * dw * 2 + static_cast<std::size_t>(fit->x) * 2;
    return libyuv::I420ToYUY2(y.data, y.stride, planeU.data, planeU.stride, planeV.data,
                              planeV.stride, dstYuy2, dw * 2, fw, fh) == 0;
}

// Paints a black sample without needing a picture. A buffer shorter than a frame is filled as far
// as it goes.
void fillBlack(const SampleTarget& target) {
    if (target.buffer == nullptr) {
        return;
    }
    const std::size_t frameBytes = std::min(target.frameBytes(), target.bufferSize);
    if (target.yuy2) {
        // The bound i + 1 keeps the pair write inside the buffer when its length is odd.
        for (std::size_t i = 0; i + 1 < frameBytes; i += 2) {
            target.buffer[i] = 16;
            target.buffer[i + 1] = 128;
        }
    } else {
        // Capped at frameBytes, so a buffer that ends inside the luma plane leaves 0 chroma bytes
        // instead of a wrapped unsigned count.
        const std::size_t ySize = std::min(frameBytes, static_cast<std::size_t>(target.width) *
                                                           static_cast<std::size_t>(target.height));
        std::memset(target.buffer, 16, ySize);
        std::memset(target.buffer + ySize, 128, frameBytes - ySize);
    }
    if (target.bufferSize > frameBytes) {
        std::memset(target.buffer + frameBytes, 0, target.bufferSize - frameBytes);
    }
}

}  // namespace vcam
