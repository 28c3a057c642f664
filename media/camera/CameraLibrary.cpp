/*
 * Forwards camera calls through one shared table of atomic function pointers. Each wrapper loads
 * its slot once, then tests and calls that same copy, so a slot cleared in between by another
 * thread cannot lead to a call through null. Wrappers that pass on the export's own result return
 * kProcNotFound while their slot is null.
 */
#include "media/camera/CameraLibrary.h"

#include "media/camera/CameraExportTable.h"
#include "platform/base/LastError.h"
#include "platform/base/Win32Error.h"

namespace media {

namespace camera_detail {
CameraExportTable& cameraExportTable() {
    // Built on the first call, with every slot null; C++ makes that initialization thread-safe.
    static CameraExportTable table;
    return table;
}
}  // namespace camera_detail

namespace {
camera_detail::CameraExportTable& table() {
    return camera_detail::cameraExportTable();
}
}  // namespace

std::uint32_t Morvane_InitVcam() {
    const auto fn = table().initVcam.load();
    return fn != nullptr ? fn() : platform::win32::kProcNotFound;
}

std::uint32_t Morvane_SetOutputFormat(int width, int height, int primaryNv12) {
    const auto fn = table().setOutputFormat.load();
    return fn != nullptr ? fn(width, height, primaryNv12) : platform::win32::kProcNotFound;
}

std::uint32_t Morvane_SendFrameNV12(const std::uint8_t* data, int width, int height,
                                    int lumaStride) {
    const auto fn = table().sendFrameNv12.load();
    return fn != nullptr ? fn(data, width, height, lumaStride) : platform::win32::kProcNotFound;
}

std::uint32_t Morvane_SetFriendlyName(const char16_t* name) {
    const auto fn = table().setFriendlyName.load();
    return fn != nullptr ? fn(name) : platform::win32::kProcNotFound;
}

std::uint32_t Morvane_SetVacantImg(const char16_t* path) {
    const auto fn = table().setVacantImg.load();
    return fn != nullptr ? fn(path) : platform::win32::kProcNotFound;
}

std::uint32_t Morvane_setVcamOn(bool on) {
    const auto fn = table().setVcamOn.load();
    if (fn == nullptr) {
        return 0;
    }
    // The export returns nothing; its outcome is the thread's last error.
    fn(on ? 1 : 0);
    // Read straight after the call, because a later Win32 call on this thread could overwrite it.
    return platform::lastError();
}

}  // namespace media
