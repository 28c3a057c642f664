#pragma once

#include <cstddef>
#include <cstdint>

// The camera shared memory: the contract between the desktop program's
// copy of the camera library (the writer) and the copies inside camera
// clients (the readers). Fixed byte offsets and 32-bit little-endian words
// only, so clients of either bitness share it.
//
//   0x0000000  frame slot A (NV12, stride = width): the newest frame
//   0x2000000  frame slot B: the same frame again, for repeats
//   0x4000000  vacant-image area (NV12): shown when no frames arrive
//   0x6000000  header: 23 signed 32-bit words (CameraHeaderField)
//
// The slots, outputWidth, outputHeight and nv12Primary change only inside
// the frameSeqLock sequence lock (odd while a writer is inside); the vacant
// area and its words inside vacantSeqLock. Every other word is a single
// atomic word.
namespace vcam {

inline constexpr const char* kSectionName = "Global\\Morvane2_FromToSharedMemory";
inline constexpr const char* kNewFrameEventName = "Global\\Morvane2_NewFrame_Event_v1";
inline constexpr const char* kVacantMutexName = "Global\\Morvane2_VacantImage_Mutex_v1";

inline constexpr std::size_t kSlotBytes = 0x2000000;
inline constexpr std::size_t kSlotAOffset = 0x0000000;
inline constexpr std::size_t kSlotBOffset = 0x2000000;
inline constexpr std::size_t kVacantOffset = 0x4000000;
inline constexpr std::size_t kHeaderOffset = 0x6000000;
inline constexpr std::size_t kHeaderBytes = 0x5C;
inline constexpr std::size_t kSectionBytes = kHeaderOffset + kHeaderBytes;  // 0x600005C

inline constexpr int kMaxSide = 4096;
inline constexpr int kDefaultWidth = 1080;
inline constexpr int kDefaultHeight = 1920;
inline constexpr int kDefaultFps = 30;
inline constexpr int kMaxFps = 120;

// Byte offsets of the header words, relative to kHeaderOffset.
enum class CameraHeaderField : std::uint32_t {
    HasPayload = 0x00,
    WriterPresent = 0x04,
    WriterPid = 0x08,
    Initialized = 0x0C,
    ReaderCount = 0x10,
    FrameSeqLock = 0x14,
    OutputWidth = 0x18,
    OutputHeight = 0x1C,
    OutputFps = 0x20,
    Nv12Primary = 0x24,
    FrameSequence = 0x28,
    FrameReads = 0x2C,
    Reserved = 0x30,
    SettingsInitialized = 0x34,
    CameraOn = 0x38,
    Mirror = 0x3C,
    Flip = 0x40,
    RotationQuarterTurns = 0x44,
    VacantValid = 0x48,
    VacantWidth = 0x4C,
    VacantHeight = 0x50,
    VacantBytes = 0x54,
    VacantSeqLock = 0x58,
};

// Bytes of an NV12 picture of w x h.
constexpr std::size_t nv12Bytes(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2;
}

}  // namespace vcam
