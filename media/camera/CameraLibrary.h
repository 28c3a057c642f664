#pragma once

#include <cstdint>

// Call wrappers for the exports of the camera library. Each reads its slot of
// the export table once: while the library is bound it calls the export with
// the arguments unchanged and returns its result; while it is not bound it
// returns 127 (ERROR_PROC_NOT_FOUND) without calling, except
// Morvane_setVcamOn, which then returns 0.
//
// Threads: callable from any thread; the slots are written only while the
// library is being bound (CameraLibraryBinding), each as one atomic store.
// The library serialises its exports itself.
namespace media {

std::uint32_t Morvane_InitVcam();
std::uint32_t Morvane_SetOutputFormat(int width, int height, int primaryNv12);
std::uint32_t Morvane_SendFrameNV12(const std::uint8_t* data, int width, int height,
                                    int lumaStride);
// Names and paths are zero-terminated UTF-16.
std::uint32_t Morvane_SetFriendlyName(const char16_t* name);
std::uint32_t Morvane_SetVacantImg(const char16_t* path);
std::uint32_t Morvane_setVcamOn(bool on);

}  // namespace media
