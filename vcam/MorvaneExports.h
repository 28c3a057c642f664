#pragma once

#include <cstdint>

// The exported functions of the camera library (libMorvane.so), as the
// desktop program binds them by name (dlsym). Every result is also left as
// the calling thread's last error inside the library; the program reads it
// with MorvaneGetLastError() (the library's per-thread value is its own),
// which is how the four functions without a result report. Text arguments
// are zero-terminated UTF-16.
//
//   std::uint32_t InitVcam();
//   std::uint32_t SetOutputFormat(std::int32_t width, std::int32_t height,
//                                 std::int32_t nv12First);
//   std::uint32_t SendFrameNV12(const std::uint8_t* data, std::int32_t width,
//                               std::int32_t height, std::int32_t stride);
//   std::uint32_t SendFrameYUY2(const std::uint8_t* data, std::int32_t width,
//                               std::int32_t height, std::int32_t stride);
//   void setVcamOn(std::int32_t on);
//   void SetMirrorEnabled(std::int32_t enabled);
//   void SetFlipEnabled(std::int32_t enabled);
//   void SetRotateRightDegree(std::int32_t step);
//   std::uint32_t SetVacantImg(const char16_t* path);
//   std::uint32_t SetFriendlyName(const char16_t* name);
//   std::uint32_t getMultiMediaToCamera(const char16_t* path);
//   std::uint32_t getImageToCamera(const char16_t* path);
//   std::uint32_t MorvaneGetLastError();
//
// In-process server exports (HRESULTs, see platform/com/ClassActivation.h):
// DllRegisterServer, DllUnregisterServer, DllInstall(std::int32_t install,
// const char16_t* commandLine), DllGetClassObject, DllCanUnloadNow.
extern "C" {

using MorvaneInitVcamFn = std::uint32_t (*)();
using MorvaneSetOutputFormatFn = std::uint32_t (*)(std::int32_t width, std::int32_t height,
                                                   std::int32_t nv12First);
using MorvaneSendFrameFn = std::uint32_t (*)(const std::uint8_t* data, std::int32_t width,
                                             std::int32_t height, std::int32_t stride);
using MorvaneTextFn = std::uint32_t (*)(const char16_t* text);
using MorvaneFlagFn = void (*)(std::int32_t value);
using MorvaneGetLastErrorFn = std::uint32_t (*)();
}
