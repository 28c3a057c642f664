#pragma once

// The shared audio section: the only meeting point of the microphone library
// (the writer, libMorvaneMic) and the virtual audio driver (the reader).
//
// Layout: a 256-byte header (_TESKAR_VAUDIO_SHARED_HEADER, every field a
// 32-bit little-endian word) followed by a ring of `ringSize` bytes holding
// interleaved signed 16-bit little-endian stereo frames at 48000 Hz (left then
// right). Offsets wrap modulo ringSize.
//
// Protocol (both sides touch the words marked "atomic" only through atomic
// operations on the mapping, e.g. std::atomic_ref<std::uint32_t>):
// - The writer copies a block into the ring at writeOffset, issues a full
//   barrier, then stores writeOffset, adds to filledBytes and bumps
//   changeCounter. Bytes that do not fit are added to droppedBytes.
// - The reader takes audio only after a compare-exchange of readerLock from 0
//   to 1 and only while resetRequest is 0; it advances readOffset, subtracts
//   from filledBytes and stores readerLock = 0 afterwards.
// - A writer reset (readOffset = writeOffset, filledBytes = 0, generation + 1)
//   never happens while readerLock is 1; the reader restarts its own
//   buffering whenever generation changes.
// - The reader writes the statistics words (88..127) only while statsRequest
//   equals kStatsRequestMagic, inside the statsSequence sequence lock (odd
//   while writing, even when consistent).
// - active = 0 means the writer closed the section; the reader then unmaps.
//   A reader treats the section as idle when changeCounter and generation do
//   not move for one second.
//
// Performance-counter values in the header (statsUpdateQpc,
// lastCaptureFillQpc) are nanoseconds of the monotonic clock
// (std::chrono::steady_clock), i.e. a counter of frequency
// kPerformanceCounterFrequency; see sectionPerformanceCounter().

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The header, exactly 256 bytes. Written by W (the library) and D (the
// driver) as noted per field.
struct _TESKAR_VAUDIO_SHARED_HEADER {
    std::uint32_t magic;                   // 0   W at open: kSectionMagic ("ZRVA")
    std::uint32_t version;                 // 4   W at open: 1
    std::uint32_t headerSize;              // 8   W at open: 256 (D requires > 255)
    std::uint32_t totalSize;               // 12  W at open: ringSize + 256
    std::uint32_t ringSize;                // 16  W at open: ring bytes (> 3, multiple of 4)
    std::uint32_t sampleRate;              // 20  W at open: 48000
    std::uint32_t channels;                // 24  W at open: 2
    std::uint32_t bitsPerSample;           // 28  W at open: 16
    std::uint32_t blockAlign;              // 32  W at open: 4
    std::uint32_t writeOffset;             // 36  W (atomic): next write position, < ringSize
    std::uint32_t readOffset;              // 40  W at open/reset, D after a take (atomic)
    std::uint32_t filledBytes;             // 44  W adds, D subtracts (atomic)
    std::uint32_t active;                  // 48  W: 1 after open, 0 at close (atomic)
    std::uint32_t droppedBytes;            // 52  W and D add discarded bytes (atomic)
    std::uint32_t reserved;                // 56  0
    std::uint32_t directMode;              // 60  W (atomic): 1 direct, 0 buffered
    std::uint32_t generation;              // 64  W: +1 at open and every reset (atomic)
    std::uint32_t changeCounter;           // 68  W: +1 per write, reset, mode change, close
    std::uint32_t resetRequest;            // 72  W: 1 while opening or a reset is pending
    std::uint32_t readerLock;              // 76  D: CAS 0 -> 1 around every take
    std::uint32_t statsRequest;            // 80  W: kStatsRequestMagic to ask for statistics
    std::uint32_t statsSequence;           // 84  D: sequence lock of 88..127
    std::uint32_t statsGeneration;         // 88  D: generation D synchronised to
    std::uint32_t captureStartCount;       // 92  D: capture-stream starts
    std::uint32_t captureActive;           // 96  D: 1 while a recording stream runs
    std::uint32_t sectionFillFrames;       // 100 D: filledBytes / 4 as D saw it
    std::uint32_t stagingFrames;           // 104 D: frames in D's staging buffer (<= 7680)
    std::uint32_t underrunFrames;          // 108 D: silence frames D inserted (running total)
    std::uint32_t statsUpdateQpcLow;       // 112 D: counter at this update (low word)
    std::uint32_t statsUpdateQpcHigh;      // 116 (high word)
    std::uint32_t lastCaptureFillQpcLow;   // 120 D: counter at the last capture fill
    std::uint32_t lastCaptureFillQpcHigh;  // 124 (high word)
    std::uint32_t reservedTail[32];        // 128 zero in a new section
};

static_assert(sizeof(_TESKAR_VAUDIO_SHARED_HEADER) == 256);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, magic) == 0);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, version) == 4);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, headerSize) == 8);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, totalSize) == 12);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, ringSize) == 16);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, sampleRate) == 20);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, channels) == 24);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, bitsPerSample) == 28);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, blockAlign) == 32);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, writeOffset) == 36);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, readOffset) == 40);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, filledBytes) == 44);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, active) == 48);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, droppedBytes) == 52);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, reserved) == 56);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, directMode) == 60);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, generation) == 64);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, changeCounter) == 68);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, resetRequest) == 72);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, readerLock) == 76);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, statsRequest) == 80);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, statsSequence) == 84);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, statsGeneration) == 88);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, captureStartCount) == 92);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, captureActive) == 96);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, sectionFillFrames) == 100);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, stagingFrames) == 104);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, underrunFrames) == 108);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, statsUpdateQpcLow) == 112);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, statsUpdateQpcHigh) == 116);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, lastCaptureFillQpcLow) == 120);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, lastCaptureFillQpcHigh) == 124);
static_assert(offsetof(_TESKAR_VAUDIO_SHARED_HEADER, reservedTail) == 128);

namespace vmic {

using SharedAudioHeader = _TESKAR_VAUDIO_SHARED_HEADER;

// Header constants.
inline constexpr std::uint32_t kSectionMagic = 0x4156525Au;  // "ZRVA" in memory order
inline constexpr std::uint32_t kSectionVersion = 1;
inline constexpr std::uint32_t kHeaderSize = 256;
inline constexpr std::uint32_t kStatsRequestMagic = 0x314D525Au;  // "ZRM1" in memory order
inline constexpr std::uint32_t kSampleRate = 48000;
inline constexpr std::uint32_t kChannels = 2;
inline constexpr std::uint32_t kBitsPerSample = 16;
inline constexpr std::uint32_t kBlockAlign = 4;  // bytes per stereo frame
inline constexpr std::uint32_t kBytesPerMillisecond = 192;
inline constexpr std::uint32_t kMaxStagingFrames = 7680;  // bound of stagingFrames

// Ring size rule: max(milliseconds, 100) x 192 bytes; section = ring + 256.
inline constexpr std::uint32_t kMinRingMilliseconds = 100;
inline constexpr std::uint32_t kDefaultRingMilliseconds = 500;  // every caller asks for 500
inline constexpr std::uint32_t ringSizeForMilliseconds(int milliseconds) {
    const std::uint32_t ms = milliseconds < static_cast<int>(kMinRingMilliseconds)
                                 ? kMinRingMilliseconds
                                 : static_cast<std::uint32_t>(milliseconds);
    const std::uint64_t bytes = static_cast<std::uint64_t>(ms) * kBytesPerMillisecond;
    // Bound far below 4 GiB so the 32-bit header words always hold it.
    return bytes > 0x40000000u ? 0x40000000u : static_cast<std::uint32_t>(bytes);
}
inline constexpr std::uint32_t kDefaultRingSize = ringSizeForMilliseconds(500);       // 96000
inline constexpr std::uint32_t kDefaultSectionSize = kDefaultRingSize + kHeaderSize;  // 96256
static_assert(kDefaultRingSize == 96000);
static_assert(kDefaultSectionSize == 96256);

// The ring starts right after the header.
inline constexpr std::size_t kRingOffset = kHeaderSize;

// Names of the sections and their data-ready events (auto-reset, initially
// clear, set after every successful write; nobody waits on them). The
// fallback is used only when the first name cannot be created. Both go
// through platform::mapIpcName, which drops the "Global\" prefix, so a
// reader may open the section by the fallback name.
inline constexpr std::string_view kMicSectionName = "Global\\TeskarVirtualAudioSharedMemory";
inline constexpr std::string_view kMicSectionFallbackName = "TeskarVirtualAudioSharedMemory";
inline constexpr std::string_view kMicEventName = "Global\\TeskarVirtualAudioDataReadyEvent";
inline constexpr std::string_view kMicEventFallbackName = "TeskarVirtualAudioDataReadyEvent";
inline constexpr std::string_view kSpeakerSectionName =
    "Global\\TeskarVirtualAudioSharedMemorySpeaker";
inline constexpr std::string_view kSpeakerSectionFallbackName =
    "TeskarVirtualAudioSharedMemorySpeaker";
inline constexpr std::string_view kSpeakerEventName =
    "Global\\TeskarVirtualAudioDataReadySpeakerEvent";
inline constexpr std::string_view kSpeakerEventFallbackName =
    "TeskarVirtualAudioDataReadySpeakerEvent";

// The counter behind statsUpdateQpc and lastCaptureFillQpc.
inline constexpr std::int64_t kPerformanceCounterFrequency = 1000000000;
inline std::uint64_t sectionPerformanceCounter() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Splits and joins the two-word counter fields.
inline constexpr std::uint64_t joinCounter(std::uint32_t low, std::uint32_t high) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

}  // namespace vmic
