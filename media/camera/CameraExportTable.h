#pragma once

#include <atomic>
#include <cstdint>

// Internal: the function-pointer slots of the camera library's exports, in
// the order they are resolved. A slot is null while the library is not
// bound. Written only by CameraLibraryBinding; read by the call wrappers.
namespace media::camera_detail {

using InitVcamFn = std::uint32_t (*)();
using SetOutputFormatFn = std::uint32_t (*)(int, int, int);
using SendFrameFn = std::uint32_t (*)(const std::uint8_t*, int, int, int);
using SetTextFn = std::uint32_t (*)(const char16_t*);
using SetIntFn = void (*)(int);

struct CameraExportTable {
    std::atomic<InitVcamFn> initVcam{nullptr};
    std::atomic<SetOutputFormatFn> setOutputFormat{nullptr};
    std::atomic<SendFrameFn> sendFrameYuy2{nullptr};
    std::atomic<SendFrameFn> sendFrameNv12{nullptr};
    std::atomic<SetTextFn> getMultiMediaToCamera{nullptr};
    std::atomic<SetTextFn> getImageToCamera{nullptr};
    std::atomic<SetTextFn> setFriendlyName{nullptr};
    std::atomic<SetIntFn> setMirrorEnabled{nullptr};
    std::atomic<SetIntFn> setFlipEnabled{nullptr};
    std::atomic<SetIntFn> setRotateRightDegree{nullptr};
    std::atomic<SetTextFn> setVacantImg{nullptr};
    std::atomic<SetIntFn> setVcamOn{nullptr};
};

CameraExportTable& cameraExportTable();

}  // namespace media::camera_detail
