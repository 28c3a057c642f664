/*
 * Turns one I420 picture into a tightly packed NV12 frame that fits inside the target size with
 * its aspect ratio kept. convert() picks a free buffer by comparing its own buffers with the
 * exchange's two pointers, converts directly or through a scaled I420 scratch picture, and may
 * then copy a centred crop into a second set of buffers. It publishes nothing itself: the caller
 * gets a pointer into memory this object owns, which a later conversion may overwrite unless the
 * exchange holds it.
 */
#include "media/frames/Nv12Publisher.h"

#include <algorithm>
#include <cmath>

#include <libyuv.h>

#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"

namespace media {

namespace {

// Both pointers are read under one lock, so a swap by the view cannot make one buffer appear twice
// and hide the other.
void readExchangePointers(const std::uint8_t*& pending, const std::uint8_t*& displayed) {
    FrameDataGuard guard;
    pending = frameExchange().pendingBuffer;
    displayed = frameExchange().displayedBuffer;
}

}  // namespace

int Nv12Publisher::chooseBuffer(const std::array<std::vector<std::uint8_t>, 3>& set, int lastIndex,
                                const std::uint8_t* pending, const std::uint8_t* displayed) {
    // Starts behind the last used buffer and comes back to it last: lastIndex 1 tries 2, 0, 1. An
    // empty vector counts as free without comparing, since its data() may be null and would match
    // a null exchange pointer.
    for (int i = 1; i <= 3; ++i) {
        const int candidate = (lastIndex + i) % 3;
        const auto& buffer = set[static_cast<std::size_t>(candidate)];
        if (!buffer.empty() && (buffer.data() == pending || buffer.data() == displayed)) {
            continue;
        }
        return candidate;
    }
    return -1;
}

bool Nv12Publisher::ownsBuffer(const std::uint8_t* p) const {
    if (p == nullptr) {
        return false;
    }
    for (const auto& set : {&nv12Buffers_, &cropBuffers_}) {
        for (const auto& buffer : *set) {
            if (!buffer.empty() && buffer.data() == p) {
                return true;
            }
        }
    }
    return false;
}

std::optional<Nv12Output> Nv12Publisher::convert(const I420Picture& picture,
                                                 const PublishTarget& target) {
    if (picture.planes[0] == nullptr || picture.planes[1] == nullptr ||
        picture.planes[2] == nullptr) {
        return std::nullopt;
    }
    const int fw = evenSize(picture.width);
    const int fh = evenSize(picture.height);
    const int tw = evenSize(target.outputWidth);
    const int th = evenSize(target.outputHeight);
    if (fw == 0 || fh == 0 || tw == 0 || th == 0) {
        return std::nullopt;
    }
    // The smaller ratio makes both sides fit. A 1920 x 1080 picture for 360 x 640 gets min(0.1875,
    // 0.59), giving 360 x 202 after 202.5 is floored. The lower bound of 2 keeps very thin
    // pictures from losing a side.
    const double scale = std::min(static_cast<double>(tw) / fw, static_cast<double>(th) / fh);
    const int ow = evenSize(static_cast<int>(std::max(2.0, std::floor(fw * scale))));
    const int oh = evenSize(static_cast<int>(std::max(2.0, std::floor(fh * scale))));
    if (ow > 4096 || oh > 4096 || static_cast<std::int64_t>(ow) * oh > 16777216) {
        return std::nullopt;
    }
    // A full-size Y plane plus half as much UV: 360 x 640 needs 230400 + 115200 = 345600 bytes.
    const std::size_t size = static_cast<std::size_t>(ow) * oh * 3 / 2;

    const std::uint8_t* pending = nullptr;
    const std::uint8_t* displayed = nullptr;
    readExchangePointers(pending, displayed);
    const int index = chooseBuffer(nv12Buffers_, nv12BufferIndex_, pending, displayed);
    if (index < 0) {
        return std::nullopt;
    }
    nv12BufferIndex_ = index;
    auto& buffer = nv12Buffers_[static_cast<std::size_t>(index)];
    // Growing may move the vector's storage, which is allowed only because the chosen buffer is
    // neither pending nor displayed. The size never shrinks, so the output's own width and height,
    // not the vector's size, describe the frame.
    if (buffer.size() < size) {
        buffer.resize(size);
    }
    std::uint8_t* y = buffer.data();
    std::uint8_t* uv = y + static_cast<std::size_t>(ow) * oh;
    if (fw == ow && fh == oh) {
        if (libyuv::I420ToNV12(picture.planes[0], picture.strides[0], picture.planes[1],
                               picture.strides[1], picture.planes[2], picture.strides[2], y, ow, uv,
                               ow, ow, oh) != 0) {
            return std::nullopt;
        }
    } else {
        if (scaleScratch_.size() < size) {
            scaleScratch_.resize(size);
        }
        // The scratch picture is I420: Y, then U and V with a quarter of the Y size each. That
        // adds up to the NV12 size, and the even sides make the quarters exact.
        std::uint8_t* sy = scaleScratch_.data();
        std::uint8_t* su = sy + static_cast<std::size_t>(ow) * oh;
        std::uint8_t* sv = su + static_cast<std::size_t>(ow) * oh / 4;
        if (libyuv::I420Scale(picture.planes[0], picture.strides[0], picture.planes[1],
                              picture.strides[1], picture.planes[2], picture.strides[2], fw, fh, sy,
                              ow, su, ow / 2, sv, ow / 2, ow, oh, libyuv::kFilterBox) != 0) {
            return std::nullopt;
        }
        if (libyuv::I420ToNV12(sy, ow, su, ow / 2, sv, ow / 2, y, ow, uv, ow, ow, oh) != 0) {
            return std::nullopt;
        }
    }
    Nv12Output out{y, ow, oh};

    const bool wide = ow > oh;
    const bool cropSwitch = wide ? target.landscapeCrop : target.portraitCrop;
    if (target.sourceIs16x9 || !cropSwitch) {
        return out;
    }
    // A square result is not wide, so it follows the portrait switch and is cropped to 9:16.
    const CropRect rect = wide ? compute16by9Crop(ow, oh, 16, 9) : compute16by9Crop(ow, oh, 9, 16);
    const int cw = rect.width;
    const int ch = rect.height;
    if (cw <= 0 || ch <= 0 || (cw == ow && ch == oh)) {
        return out;
    }
    const std::size_t cropSize = static_cast<std::size_t>(cw) * ch * 3 / 2;
    // Read again, because the exchange may have changed while the conversion ran without the lock.
    readExchangePointers(pending, displayed);
    const int cropIndex = chooseBuffer(cropBuffers_, cropBufferIndex_, pending, displayed);
    if (cropIndex < 0) {
        return std::nullopt;
    }
    cropBufferIndex_ = cropIndex;
    auto& crop = cropBuffers_[static_cast<std::size_t>(cropIndex)];
    if (crop.size() < cropSize) {
        crop.resize(cropSize);
    }
    libyuv::CopyPlane(y + static_cast<std::size_t>(rect.top) * ow + rect.left, ow, crop.data(), cw,
                      cw, ch);
    // Chroma has half the rows, so top is halved; left is not, because each two-byte UV pair spans
    // two pixels. An odd left would start on a V byte and exchange the two colours;
    // compute16by9Crop() returns even offsets. For 108 x 240 the crop is 108 x 192 at top 24, so
    // UV starts at row 12.
    libyuv::CopyPlane(uv + static_cast<std::size_t>(rect.top / 2) * ow + rect.left, ow,
                      crop.data() + static_cast<std::size_t>(cw) * ch, cw, cw, ch / 2);
    return Nv12Output{crop.data(), cw, ch};
}

}  // namespace media
