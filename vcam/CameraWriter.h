#pragma once

#include <cstdint>
#include <mutex>

// The writer side of the camera: what the exports the desktop program calls
// do (open the shared memory, set the output format, publish frames, change
// the display settings). Every function follows the library's result
// conventions: it sets the thread's last error to 0 on entry and to the
// result on return, and holds the process-wide writer mutex for its run.
//
// Threads: any thread; the writer mutex serialises them.
namespace vcam {

namespace code {
inline constexpr std::uint32_t kSuccess = 0;
inline constexpr std::uint32_t kFileNotFound = 2;
inline constexpr std::uint32_t kAccessDenied = 5;
inline constexpr std::uint32_t kInvalidHandle = 6;
inline constexpr std::uint32_t kNotEnoughMemory = 8;
inline constexpr std::uint32_t kInvalidData = 13;
inline constexpr std::uint32_t kOutOfMemory = 14;
inline constexpr std::uint32_t kNotReady = 21;
inline constexpr std::uint32_t kWriteFault = 29;
inline constexpr std::uint32_t kReadFault = 30;
inline constexpr std::uint32_t kHandleEof = 38;
inline constexpr std::uint32_t kInvalidParameter = 87;
inline constexpr std::uint32_t kOpenFailed = 110;
inline constexpr std::uint32_t kBadPathname = 161;
inline constexpr std::uint32_t kLockFailed = 167;
inline constexpr std::uint32_t kBusy = 170;
inline constexpr std::uint32_t kUnsupportedType = 1630;
}  // namespace code

// The process-wide writer mutex (non-recursive).
std::mutex& writerMutex();

// Opens the writer side; the caller holds writerMutex(). 0 or a code
// (kOpenFailed when the layer gave none).
std::uint32_t openWriterLocked();

std::uint32_t initVcam();
std::uint32_t setOutputFormat(int width, int height, int nv12First);
std::uint32_t sendFrameNv12(const std::uint8_t* data, int width, int height, int stride);
std::uint32_t sendFrameYuy2(const std::uint8_t* data, int width, int height, int stride);
// Result only in the thread's last error.
void setCameraOn(int on);
void setMirrorEnabled(int enabled);
void setFlipEnabled(int enabled);
void setRotateRightDegree(int step);

// The writer's handles are dropped (library unload).
void closeWriter();

}  // namespace vcam
