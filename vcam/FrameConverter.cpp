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

I420View i420In(std::vector<std::uint8_t>& buffer, int width, int height) {
    const std::size_t ySize = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t cSize = ySize / 4;
    if (buffer.size() < ySize + 2 * cSize) {
        buffer.resize(ySize + 2 * cSize);
    }
    return {buffer.data(), buffer.data() + ySize, buffer.data() + ySize + cSize, width, height};
}

bool validPictureSides(int width, int height) {
    return width >= 2 && height >= 2 && (width & 1) == 0 && (height & 1) == 0;
}

}  // namespace

bool nv12Scale(const std::uint8_t* srcY, int srcStrideY, const std::uint8_t* srcUv, int srcStrideUv,
               int srcWidth, int srcHeight, std::uint8_t* dstY, int dstStrideY, std::uint8_t* dstUv,
               int dstStrideUv, int dstWidth, int dstHeight) {
    if (srcY == nullptr || srcUv == nullptr || dstY == nullptr || dstUv == nullptr ||
        !validPictureSides(srcWidth, srcHeight) || !validPictureSides(dstWidth, dstHeight)) {
        return false;
    }
    libyuv::ScalePlane(srcY, srcStrideY, srcWidth, srcHeight, dstY, dstStrideY, dstWidth, dstHeight,
                       libyuv::kFilterBilinear);
    return libyuv::UVScale(srcUv, srcStrideUv, srcWidth / 2, srcHeight / 2, dstUv, dstStrideUv,
                           dstWidth / 2, dstHeight / 2, libyuv::kFilterBilinear) == 0;
}

std::optional<Picture> applyDisplayTransform(const std::uint8_t* nv12, int width, int height,
                                             const DisplayTransform& transform,
                                             ConversionScratch& scratch) {
    if (nv12 == nullptr || !validPictureSides(width, height)) {
        return std::nullopt;
    }
    const int turns = transform.quarterTurns & 3;
    if (!transform.mirror && !transform.flip && turns == 0) {
        return Picture{nv12, width, height};
    }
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
    scratch.transformed.resize(static_cast<std::size_t>(outW) * outH * 3 / 2);
    std::uint8_t* outY = scratch.transformed.data();
    std::uint8_t* outUv = outY + static_cast<std::size_t>(outW) * outH;
    if (libyuv::I420ToNV12(current.y, outW, current.u, outW / 2, current.v, outW / 2, outY, outW,
                           outUv, outW, outW, outH) != 0) {
        return std::nullopt;
    }
    return Picture{scratch.transformed.data(), outW, outH};
}

void letterboxNv12(const Picture& picture, std::uint8_t* dst, int dstWidth, int dstHeight) {
    if (picture.data == nullptr || dst == nullptr || picture.width <= 0 || picture.height <= 0 ||
        dstWidth <= 0 || dstHeight <= 0) {
        return;
    }
    const std::size_t ySize = static_cast<std::size_t>(dstWidth) * dstHeight;
    const float sourceAspect =
        static_cast<float>(picture.width) / static_cast<float>(picture.height);
    const float destAspect = static_cast<float>(dstWidth) / static_cast<float>(dstHeight);
    int fitWidth = 0;
    int fitHeight = 0;
    if (sourceAspect > destAspect) {
        fitWidth = dstWidth;
        fitHeight = static_cast<int>(static_cast<float>(dstWidth) / sourceAspect + 0.5f);
    } else {
        fitHeight = dstHeight;
        fitWidth = static_cast<int>(static_cast<float>(dstHeight) * sourceAspect + 0.5f);
    }
    fitWidth &= ~1;
    fitHeight &= ~1;
    // Black bands only where the picture does not cover the frame.
    if (fitWidth != dstWidth || fitHeight != dstHeight) {
        std::memset(dst, 16, ySize);
        std::memset(dst + ySize, 128, ySize / 2);
    }
    if (fitWidth <= 0 || fitHeight <= 0) {
        return;
    }
    const int x = ((dstWidth - fitWidth) / 2) & ~1;
    const int y = ((dstHeight - fitHeight) / 2) & ~1;
    const std::uint8_t* srcUv =
        picture.data + static_cast<std::size_t>(picture.width) * picture.height;
    std::uint8_t* dstY = dst + static_cast<std::size_t>(y) * dstWidth + x;
    std::uint8_t* dstUv = dst + ySize + static_cast<std::size_t>(y / 2) * dstWidth + x;
    nv12Scale(picture.data, picture.width, srcUv, picture.width, picture.width, picture.height,
              dstY, dstWidth, dstUv, dstWidth, fitWidth, fitHeight);
}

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

bool convertToSample(const std::uint8_t* nv12, int width, int height, const SampleTarget& target,
                     const DisplayTransform& transform, ConversionScratch& scratch) {
    if (nv12 == nullptr || target.buffer == nullptr || width < 1 || height < 1 ||
        target.width < 1 || target.height < 1 || (width & 1) != 0 || (height & 1) != 0 ||
        (target.width & 1) != 0 || (target.height & 1) != 0 ||
        target.bufferSize < target.frameBytes()) {
        return false;
    }
    const auto picture = applyDisplayTransform(nv12, width, height, transform, scratch);
    if (!picture) {
        return false;
    }
    const std::size_t frameBytes = target.frameBytes();
    if (target.bufferSize > frameBytes) {
        std::memset(target.buffer + frameBytes, 0, target.bufferSize - frameBytes);
    }
    if (!target.yuy2) {
        letterboxNv12(*picture, target.buffer, target.width, target.height);
        return true;
    }
    scratch.letterboxed.resize(static_cast<std::size_t>(target.width) * target.height * 3 / 2);
    letterboxNv12(*picture, scratch.letterboxed.data(), target.width, target.height);
    return nv12ToYuy2(scratch.letterboxed.data(), target.width, target.height, target.buffer,
                      target.width * 2, scratch);
}

void fillBlack(const SampleTarget& target) {
    if (target.buffer == nullptr) {
        return;
    }
    const std::size_t frameBytes = std::min(target.frameBytes(), target.bufferSize);
    if (target.yuy2) {
        for (std::size_t i = 0; i + 1 < frameBytes; i += 2) {
            target.buffer[i] = 16;
            target.buffer[i + 1] = 128;
        }
    } else {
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
