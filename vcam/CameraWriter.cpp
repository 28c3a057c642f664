#include "vcam/CameraWriter.h"

#include <cstring>
#include <vector>

#include <unistd.h>

#include <libyuv/convert.h>
#include <libyuv/convert_from.h>
#include <libyuv/scale.h>

#include "platform/base/LastError.h"
#include "vcam/CameraSections.h"
#include "vcam/FrameConverter.h"

namespace vcam {

namespace {

using Field = CameraHeaderField;

// Guarded by writerMutex(): staging buffers reused across frames.
struct WriterBuffers {
    std::vector<std::uint8_t> nv12Staging;
    std::vector<std::uint8_t> i420Source;
    std::vector<std::uint8_t> i420Scaled;
};

WriterBuffers& buffers() {
    static WriterBuffers* value = new WriterBuffers();
    return *value;
}

std::uint32_t finish(std::uint32_t result) {
    platform::setLastError(result);
    return result;
}

// Output size for the frame exports: both sides 2..4096, rounded down to
// even; anything else gives 1080 x 1920.
void outputSize(const CameraSharedMemory& memory, int* width, int* height) {
    const int w = memory.load(Field::OutputWidth);
    const int h = memory.load(Field::OutputHeight);
    if (w >= 2 && w <= kMaxSide && h >= 2 && h <= kMaxSide) {
        *width = w & ~1;
        *height = h & ~1;
    } else {
        *width = kDefaultWidth;
        *height = kDefaultHeight;
    }
}

// Copies one frame into both slots and wakes the readers. The sides are the
// even-rounded output sides.
bool publishCameraFrame(const std::uint8_t* nv12, int width, int height) {
    if (nv12 == nullptr || openWriterLocked() != 0 || !validSide(width) || !validSide(height)) {
        return false;
    }
    width &= ~1;
    height &= ~1;
    const std::size_t bytes = nv12Bytes(width, height);
    if (bytes < 1 || bytes > kSlotBytes) {
        return false;
    }
    CameraSections& sections = CameraSections::writerSide();
    sections.memory()->publishFrame(nv12, width, height, static_cast<std::int32_t>(::getpid()));
    if (platform::NamedEvent* event = sections.event(); event != nullptr) {
        event->set();
    }
    return true;
}

// The scaled or copied frame in the staging buffer; kInvalidData when the
// input is unusable.
std::uint32_t scaleNv12ToOutput(const std::uint8_t* data, int width, int height, int stride,
                                int outW, int outH) {
    if (data == nullptr || width < 1 || width > kMaxSide || height < 1 || height > kMaxSide ||
        (width & 1) != 0 || (height & 1) != 0 || !validSide(outW) || !validSide(outH) ||
        stride < width) {
        return code::kInvalidData;
    }
    std::vector<std::uint8_t>& staging = buffers().nv12Staging;
    staging.resize(nv12Bytes(outW, outH));
    const std::uint8_t* srcUv = data + static_cast<std::size_t>(stride) * height;
    std::uint8_t* dstY = staging.data();
    std::uint8_t* dstUv = dstY + static_cast<std::size_t>(outW) * outH;
    if (width == outW && height == outH) {
        for (int row = 0; row < height; ++row) {
            std::memcpy(dstY + static_cast<std::size_t>(row) * outW,
                        data + static_cast<std::size_t>(row) * stride,
                        static_cast<std::size_t>(width));
        }
        for (int row = 0; row < height / 2; ++row) {
            std::memcpy(dstUv + static_cast<std::size_t>(row) * outW,
                        srcUv + static_cast<std::size_t>(row) * stride,
                        static_cast<std::size_t>(width));
        }
        return 0;
    }
    return nv12Scale(data, stride, srcUv, stride, width, height, dstY, outW, dstUv, outW, outW,
                     outH)
               ? 0
               : code::kInvalidData;
}

std::uint32_t convertYuy2ToOutput(const std::uint8_t* data, int width, int height, int stride,
                                  int outW, int outH) {
    if (data == nullptr || width < 1 || width > kMaxSide || height < 1 || height > kMaxSide ||
        (width & 1) != 0 || (height & 1) != 0 || !validSide(outW) || !validSide(outH) ||
        stride < 2 * width) {
        return code::kInvalidData;
    }
    WriterBuffers& b = buffers();
    const std::size_t ySize = static_cast<std::size_t>(width) * height;
    const std::size_t cSize = static_cast<std::size_t>(width / 2) * (height / 2);
    b.i420Source.resize(ySize + 2 * cSize);
    std::uint8_t* y = b.i420Source.data();
    std::uint8_t* u = y + ySize;
    std::uint8_t* v = u + cSize;
    if (libyuv::YUY2ToI420(data, stride, y, width, u, width / 2, v, width / 2, width, height) !=
        0) {
        return code::kInvalidData;
    }
    int srcW = width;
    if (width != outW || height != outH) {
        const std::size_t outY = static_cast<std::size_t>(outW) * outH;
        const std::size_t outC = static_cast<std::size_t>(outW / 2) * (outH / 2);
        b.i420Scaled.resize(outY + 2 * outC);
        std::uint8_t* sy = b.i420Scaled.data();
        std::uint8_t* su = sy + outY;
        std::uint8_t* sv = su + outC;
        if (libyuv::I420Scale(y, width, u, width / 2, v, width / 2, width, height, sy, outW, su,
                              outW / 2, sv, outW / 2, outW, outH, libyuv::kFilterBilinear) != 0) {
            return code::kInvalidData;
        }
        y = sy;
        u = su;
        v = sv;
        srcW = outW;
    }
    b.nv12Staging.resize(nv12Bytes(outW, outH));
    std::uint8_t* dstY = b.nv12Staging.data();
    std::uint8_t* dstUv = dstY + static_cast<std::size_t>(outW) * outH;
    if (libyuv::I420ToNV12(y, srcW, u, srcW / 2, v, srcW / 2, dstY, outW, dstUv, outW, outW,
                           outH) != 0) {
        return code::kInvalidData;
    }
    return 0;
}

using Converter = std::uint32_t (*)(const std::uint8_t*, int, int, int, int, int);

std::uint32_t sendFrame(Converter convert, const std::uint8_t* data, int width, int height,
                        int stride) {
    platform::setLastError(0);
    std::lock_guard<std::mutex> lock(writerMutex());
    if (data == nullptr || width <= 0 || height <= 0) {
        return finish(code::kInvalidParameter);
    }
    if (const std::uint32_t error = openWriterLocked(); error != 0) {
        return finish(error);
    }
    int outW = 0;
    int outH = 0;
    outputSize(*CameraSections::writerSide().memory(), &outW, &outH);
    if (const std::uint32_t error = convert(data, width, height, stride, outW, outH); error != 0) {
        return finish(error);
    }
    if (!publishCameraFrame(buffers().nv12Staging.data(), outW, outH)) {
        return finish(code::kWriteFault);
    }
    return finish(0);
}

// Stores a display flag and makes the readers convert again.
void changeDisplaySetting(Field field, std::int32_t value) {
    platform::setLastError(0);
    std::lock_guard<std::mutex> lock(writerMutex());
    if (openWriterLocked() != 0) {
        platform::setLastError(code::kOpenFailed);
        return;
    }
    CameraSections& sections = CameraSections::writerSide();
    sections.memory()->exchange(field, value);
    if (openWriterLocked() != 0) {
        platform::setLastError(code::kWriteFault);
        return;
    }
    sections.memory()->announceSettingsChange();
    if (platform::NamedEvent* event = sections.event(); event != nullptr) {
        event->set();
    }
    platform::setLastError(0);
}

}  // namespace

std::mutex& writerMutex() {
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

std::uint32_t openWriterLocked() {
    return CameraSections::writerSide().openWriter();
}

std::uint32_t initVcam() {
    platform::setLastError(0);
    std::lock_guard<std::mutex> lock(writerMutex());
    return finish(openWriterLocked());
}

std::uint32_t setOutputFormat(int width, int height, int nv12First) {
    platform::setLastError(0);
    std::lock_guard<std::mutex> lock(writerMutex());
    if (!validSide(width) || !validSide(height)) {
        return finish(code::kInvalidParameter);
    }
    if (const std::uint32_t error = openWriterLocked(); error != 0) {
        return finish(error);
    }
    CameraSections& sections = CameraSections::writerSide();
    sections.memory()->setOutputFormat(width & ~1, height & ~1, nv12First != 0);
    if (platform::NamedEvent* event = sections.event(); event != nullptr) {
        event->set();
    }
    return finish(0);
}

std::uint32_t sendFrameNv12(const std::uint8_t* data, int width, int height, int stride) {
    return sendFrame(&scaleNv12ToOutput, data, width, height, stride);
}

std::uint32_t sendFrameYuy2(const std::uint8_t* data, int width, int height, int stride) {
    return sendFrame(&convertYuy2ToOutput, data, width, height, stride);
}

void setCameraOn(int on) {
    changeDisplaySetting(Field::CameraOn, on != 0 ? 1 : 0);
}

void setMirrorEnabled(int enabled) {
    changeDisplaySetting(Field::Mirror, enabled != 0 ? 1 : 0);
}

void setFlipEnabled(int enabled) {
    changeDisplaySetting(Field::Flip, enabled != 0 ? 1 : 0);
}

void setRotateRightDegree(int step) {
    platform::setLastError(0);
    if (step < 0 || step > 2) {
        platform::setLastError(code::kInvalidParameter);
        return;
    }
    const int turns = step + 1;
    std::lock_guard<std::mutex> lock(writerMutex());
    if (openWriterLocked() != 0) {
        platform::setLastError(code::kOpenFailed);
        return;
    }
    CameraSections& sections = CameraSections::writerSide();
    const CameraSharedMemory memory = *sections.memory();
    while (true) {
        const std::int32_t current = memory.load(Field::RotationQuarterTurns);
        const std::int32_t next = ((current & 3) + turns) % 4;
        if (memory.compareExchange(Field::RotationQuarterTurns, current, next)) {
            break;
        }
    }
    if (openWriterLocked() != 0) {
        platform::setLastError(code::kWriteFault);
        return;
    }
    memory.announceSettingsChange();
    if (platform::NamedEvent* event = sections.event(); event != nullptr) {
        event->set();
    }
    platform::setLastError(0);
}

void closeWriter() {
    std::lock_guard<std::mutex> lock(writerMutex());
    CameraSections::writerSide().close();
}

}  // namespace vcam
