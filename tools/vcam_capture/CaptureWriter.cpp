/*
 * Writes each sample to up to two files: unchanged to the raw file and, converted to separate
 * planes, to the Y4M file. openY4m() fixes the picture size and pixel layout that write() uses for
 * every later sample, so it has to come before the first write().
 */
#include "tools/vcam_capture/CaptureWriter.h"

#include <libyuv/convert.h>
#include <libyuv/planar_functions.h>

namespace vcamcapture {

CaptureWriter::~CaptureWriter() {
    close();
}

bool CaptureWriter::openY4m(const std::string& path, int width, int height, bool yuy2, int fpsNum,
                            int fpsDen) {
    y4m_ = std::fopen(path.c_str(), "wbe");
    if (y4m_ == nullptr) {
        return false;
    }
    width_ = width;
    height_ = height;
    yuy2_ = yuy2;
    std::fprintf(y4m_, "YUV4MPEG2 W%d H%d F%d:%d Ip A1:1 %s\n", width, height, fpsNum, fpsDen,
                 yuy2 ? "C422" : "C420jpeg");
    return true;
}

bool CaptureWriter::openRaw(const std::string& path) {
    raw_ = std::fopen(path.c_str(), "wbe");
    return raw_ != nullptr;
}

bool CaptureWriter::write(const std::uint8_t* data, std::size_t length) {
    bool ok = true;
    if (raw_ != nullptr) {
        ok = std::fwrite(data, 1, length, raw_) == length && ok;
    }
    if (y4m_ != nullptr) {
        const std::size_t ySize = static_cast<std::size_t>(width_) * height_;
        // For 640x480, ySize is 307200, so YUY2 needs 614400 bytes and NV12 460800.
        const std::size_t need = yuy2_ ? ySize * 2 : ySize * 3 / 2;
        // A short sample gets no Y4M frame, but its bytes are already in the raw file. Bytes
        // beyond need go to the raw file only.
        if (length < need) {
            return false;
        }
        planar_.resize(need);
        std::uint8_t* y = planar_.data();
        std::uint8_t* u = y + ySize;
        if (yuy2_) {
            std::uint8_t* v = u + ySize / 2;
            libyuv::YUY2ToI422(data, width_ * 2, y, width_, u, width_ / 2, v, width_ / 2, width_,
                               height_);
        } else {
            // Each 4:2:0 chroma plane has half the width and half the height, hence a quarter of
            // ySize; 4:2:2 above halves only the width.
            std::uint8_t* v = u + ySize / 4;
            libyuv::NV12ToI420(data, width_, data + ySize, width_, y, width_, u, width_ / 2, v,
                               width_ / 2, width_, height_);
        }
        ok = std::fputs("FRAME\n", y4m_) >= 0 && ok;
        ok = std::fwrite(planar_.data(), 1, need, y4m_) == need && ok;
    }
    return ok;
}

// Nulling the pointers makes a second call harmless, which the destructor relies on after an
// explicit close().
void CaptureWriter::close() {
    if (y4m_ != nullptr) {
        std::fclose(y4m_);
        y4m_ = nullptr;
    }
    if (raw_ != nullptr) {
        std::fclose(raw_);
        raw_ = nullptr;
    }
}

}  // namespace vcamcapture
