/*
 * Implements the writer's exported calls: opening, output format, frame input and display
 * settings. A typical call takes writerMutex, opens or repairs the shared memory through
 * openWriterLocked, changes it through CameraSharedMemory, sets the event to wake the readers and
 * leaves its outcome in the platform's last error. Frames go through sendFrame, which picks the
 * output size and calls publishNv12 or, for YUY2, publishYuy2 with its staging buffers. The mutex
 * is not recursive, so the helpers called under it must not take it again.
 */
#include "vcam/CameraWriter.h"

#include <vector>

#include <unistd.h>

#include <libyuv/convert.h>
#include <libyuv/convert_from.h>
#include <libyuv/scale.h>

#include "platform/base/LastError.h"
#include "vcam/CameraSections.h"

namespace vcam {

namespace {

using Field = CameraHeaderField;

// Guarded by writerMutex(): staging buffers of the YUY2 export, reused across
// frames (NV12 frames go straight into the slots).
struct WriterBuffers {
    std::vector<std::uint8_t> nv12Staging;
    // Planar copy of the input at its own size; i420Scaled is filled just when the output size
    // differs.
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

// The sides of a frame the output size takes (even, within the slots).
bool validOutput(int width, int height) {
    if (!validSide(width) || !validSide(height)) {
        return false;
    }
    // Sides are capped at 4096, so the largest picture is 25165824 bytes against a slot of
    // 33554432.
    const std::size_t bytes = nv12Bytes(width & ~1, height & ~1);
    return bytes >= 1 && bytes <= kSlotBytes;
}

// Wakes the readers after a publish.
void signalNewFrame() {
    if (platform::NamedEvent* event = CameraSections::writerSide().event(); event != nullptr) {
        event->set();
    }
}

// Copies one packed frame of the output size into both slots and wakes the
// readers.
bool publishCameraFrame(const std::uint8_t* nv12, int width, int height) {
    if (nv12 == nullptr || openWriterLocked() != 0 || !validOutput(width, height)) {
        return false;
    }
    width &= ~1;
    height &= ~1;
    CameraSections::writerSide().memory()->publishFrame(nv12, width, width, height,
                                                        static_cast<std::int32_t>(::getpid()));
    signalNewFrame();
    return true;
}

// An NV12 frame into the slots without a staging copy: at the output size
// its rows go straight into slot A and slot B; at another size it is scaled
// straight into slot A and copied to slot B.
std::uint32_t publishNv12(const std::uint8_t* data, int width, int height, int stride, int outW,
                          int outH) {
    // Odd source sides are refused because NV12 chroma covers 2 x 2 pixel blocks; the stride check
    // keeps a row copy from running into the next row.
    if (data == nullptr || width < 1 || width > kMaxSide || height < 1 || height > kMaxSide ||
        (width & 1) != 0 || (height & 1) != 0 || !validOutput(outW, outH) || stride < width) {
        return code::kInvalidData;
    }
    // Dereferencing without a test relies on sendFrame having opened the writer under the same
    // mutex.
    const CameraSharedMemory memory = *CameraSections::writerSide().memory();
    const auto pid = static_cast<std::int32_t>(::getpid());
    if (width == outW && height == outH) {
        memory.publishFrame(data, stride, outW, outH, pid);
    } else if (!memory.publishScaledFrame(data, stride, width, height, outW, outH, pid)) {
        return code::kInvalidData;
    }
    signalNewFrame();
    return 0;
}

// Goes from packed YUY2 to planar I420, scales the planes if needed, and interleaves them into
// nv12Staging. The slots are not touched here, so a failing conversion leaves the last frame in
// place.
std::uint32_t convertYuy2ToOutput(const std::uint8_t* data, int width, int height, int stride,
                                  int outW, int outH) {
    if (data == nullptr || width < 1 || width > kMaxSide || height < 1 || height > kMaxSide ||
        (width & 1) != 0 || (height & 1) != 0 || !validSide(outW) || !validSide(outH) ||
        stride < 2 * width) {
        return code::kInvalidData;
    }
    WriterBuffers& b = buffers();
    // YUY2 holds two bytes a pixel, hence the stride check above. For 1280 x 720 the Y plane takes
    // 921600 bytes and U and V 230400 each.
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
    // Width of the planes that y, u and v point at; it changes to outW along with the pointers
    // after scaling.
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

// The frame exports' common steps: argument check, open, output size, then
// `publish` with the output size.
using Publisher = std::uint32_t (*)(const std::uint8_t*, int, int, int, int, int);

std::uint32_t sendFrame(Publisher publish, const std::uint8_t* data, int width, int height,
                        int stride) {
    platform::setLastError(0);
    std::lock_guard<std::mutex> lock(writerMutex());
    // Basic argument errors return before the section is opened; side limits, parity and stride
    // are left to the publisher, which answers kInvalidData.
    if (data == nullptr || width <= 0 || height <= 0) {
        return finish(code::kInvalidParameter);
    }
    if (const std::uint32_t error = openWriterLocked(); error != 0) {
        return finish(error);
    }
    int outW = 0;
    int outH = 0;
    outputSize(*CameraSections::writerSide().memory(), &outW, &outH);
    return finish(publish(data, width, height, stride, outW, outH));
}

// YUY2 is converted (and scaled) into the staging buffer, then published.
std::uint32_t publishYuy2(const std::uint8_t* data, int width, int height, int stride, int outW,
                          int outH) {
    if (const std::uint32_t error = convertYuy2ToOutput(data, width, height, stride, outW, outH);
        error != 0) {
        return error;
    }
    // The writer is opened once more inside publishCameraFrame; any refusal there is reported as
    // kWriteFault.
    return publishCameraFrame(buffers().nv12Staging.data(), outW, outH) ? 0 : code::kWriteFault;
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
    // Stored before the announcement, so a reader that sees the advanced FrameSequence finds the
    // new value.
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

// Serialises the writing calls of this process, which the frame lock's parity depends on. It is
// taken before the lock inside CameraSections, and it stays allocated so that late calls at exit
// still find it.
std::mutex& writerMutex() {
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

// The caller must hold writerMutex. Repeated calls reuse the handles and run the header repair
// again.
std::uint32_t openWriterLocked() {
    return CameraSections::writerSide().openWriter();
}

// Opens ahead of time; the other writing calls open for themselves, also after closeWriter.
std::uint32_t initVcam() {
    platform::setLastError(0);
    std::lock_guard<std::mutex> lock(writerMutex());
    return finish(openWriterLocked());
}

std::uint32_t setOutputFormat(int width, int height, int nv12First) {
    platform::setLastError(0);
    std::lock_guard<std::mutex> lock(writerMutex());
    // Checked before the open, so a bad size does not create the section. A side of 1 is refused
    // since it rounds down to 0; 1281 is taken as 1280.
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
    return sendFrame(&publishNv12, data, width, height, stride);
}

// The stride is in bytes and must be at least twice the width: 2560 for 1280 pixels.
std::uint32_t sendFrameYuy2(const std::uint8_t* data, int width, int height, int stride) {
    return sendFrame(&publishYuy2, data, width, height, stride);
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

// Adds to the current rotation instead of setting it: steps 0, 1 and 2 mean one, two and three
// quarter turns.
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
    // The copied view stays valid through the function, because closeWriter needs the mutex held
    // here.
    const CameraSharedMemory memory = *sections.memory();
    while (true) {
        const std::int32_t current = memory.load(Field::RotationQuarterTurns);
        // The mask brings a stray value into 0..3. From 3 with step 1, two turns give 5 % 4 = 1.
        const std::int32_t next = ((current & 3) + turns) % 4;
        // If another process changed the word in between, the exchange fails and the turn is
        // worked out again from the fresh value, so neither rotation is lost.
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

// Waits for a running export, so the section is not dropped in the middle of a frame copy. A later
// writing call opens it again.
void closeWriter() {
    std::lock_guard<std::mutex> lock(writerMutex());
    CameraSections::writerSide().close();
}

}  // namespace vcam
