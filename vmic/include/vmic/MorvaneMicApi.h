#pragma once

// The exported interface of the microphone library libMorvaneMic.so.
//
// The desktop program loads the library at run time (dlopen) and binds these
// 21 functions by name (dlsym); it never links against the library. Every
// export returns an int: a MicResultCode (0 success, negative failure), except
// morvaneMicGetLastError (the calling thread's last HRESULT) and
// morvaneMicGetBufferedMs (milliseconds on success). Exports never throw and
// may be called from any thread; after a failure the caller reads the cause
// with morvaneMicGetLastError on the same thread.
//
// Audio passed to the push exports is interleaved signed 16-bit stereo at
// 48000 Hz (4 bytes per frame). Volumes are percent (clamped to 0..400, 100 =
// unity); the noise level is 0..100. Int arguments named on / enabled mean
// true when non-zero. Strings are wchar_t (UTF-32 here), zero-terminated.

#include <cstddef>
#include <cstdint>

#if defined(MORVANE_MIC_BUILDING)
#define MORVANE_MIC_API extern "C" __attribute__((visibility("default")))
#else
#define MORVANE_MIC_API extern "C"
#endif

// Result of the exports.
enum MicResultCode : int {
    MicResultSuccess = 0,
    MicResultFailed = -1,           // mixer or monitor could not start; other device failure
    MicResultInvalidArgument = -2,  // E_INVALIDARG
    MicResultNotReady = -3,         // section not open / PCM queue not playing
    MicResultDeviceNotFound = -5,   // capture endpoint or virtual device absent
    MicResultSectionFailed = -6,    // shared section could not be created or opened
    MicResultMediaFileFailed = -7,  // media file could not be opened
    MicResultAccessDenied = -9,     // renaming the device was refused
    MicResultBusy = -10,            // engine locked by another thread / changed meanwhile
    MicResultNoStatistics = -11,    // no fresh driver statistics
};

// Working mode (setTeskarmicWorkingMode): 0 buffered, any other value direct.
enum MicWorkingMode : int {
    MicWorkingModeBuffered = 0,
    MicWorkingModeDirect = 1,
};

// Filled by morvaneMicGetPcmQueueState. 48 bytes of unsigned 32-bit fields.
struct MicPcmQueueState {
    std::uint32_t cbSize;                // 0  48
    std::uint32_t flags;                 // 4  MicPcmQueueFlag* bits
    std::uint32_t flushCount;            // 8  flush counter of the engine
    std::uint32_t sectionGeneration;     // 12 the section's generation word
    std::uint32_t driverCaptureStarts;   // 16 valid with MicPcmQueueFlagDriverStatsFresh
    std::uint32_t queueFrames;           // 20 frames waiting in the PCM queue
    std::uint32_t sectionFrames;         // 24 frames in the section ring
    std::uint32_t driverStagingFrames;   // 28 valid with MicPcmQueueFlagDriverStatsFresh
    std::uint32_t queueUnderrunFrames;   // 32 silence frames the mixer inserted
    std::uint32_t driverUnderrunFrames;  // 36 valid with MicPcmQueueFlagDriverStatsFresh
    std::uint32_t statsAgeMs;            // 40 ms since the driver's statistics update
    std::uint32_t lastFillAgeMs;         // 44 ms since the driver's last capture fill
};
static_assert(sizeof(MicPcmQueueState) == 48);
static_assert(offsetof(MicPcmQueueState, flags) == 4);
static_assert(offsetof(MicPcmQueueState, flushCount) == 8);
static_assert(offsetof(MicPcmQueueState, sectionGeneration) == 12);
static_assert(offsetof(MicPcmQueueState, driverCaptureStarts) == 16);
static_assert(offsetof(MicPcmQueueState, queueFrames) == 20);
static_assert(offsetof(MicPcmQueueState, sectionFrames) == 24);
static_assert(offsetof(MicPcmQueueState, driverStagingFrames) == 28);
static_assert(offsetof(MicPcmQueueState, queueUnderrunFrames) == 32);
static_assert(offsetof(MicPcmQueueState, driverUnderrunFrames) == 36);
static_assert(offsetof(MicPcmQueueState, statsAgeMs) == 40);
static_assert(offsetof(MicPcmQueueState, lastFillAgeMs) == 44);

inline constexpr std::uint32_t MicPcmQueueFlagSectionFillValid = 1u << 0;
inline constexpr std::uint32_t MicPcmQueueFlagDriverStatsFresh = 1u << 1;
inline constexpr std::uint32_t MicPcmQueueFlagDriverFilledRecently = 1u << 2;
inline constexpr std::uint32_t MicPcmQueueFlagBufferedMode = 1u << 3;
inline constexpr std::uint32_t MicPcmQueueAgeUnknown = 0xFFFFFFFFu;

// HRESULT values left in the thread's last error (as int).
inline constexpr std::int32_t MicHrInvalidArg = static_cast<std::int32_t>(0x80070057u);
inline constexpr std::int32_t MicHrNotReady = static_cast<std::int32_t>(0x80070015u);
inline constexpr std::int32_t MicHrNotFound = static_cast<std::int32_t>(0x80070490u);
inline constexpr std::int32_t MicHrAccessDenied = static_cast<std::int32_t>(0x80070005u);
inline constexpr std::int32_t MicHrBusy = static_cast<std::int32_t>(0x800700AAu);
inline constexpr std::int32_t MicHrTimeout = static_cast<std::int32_t>(0x800705B4u);
inline constexpr std::int32_t MicHrNotSupported = static_cast<std::int32_t>(0x80070032u);
inline constexpr std::int32_t MicHrUnsupportedFormat = static_cast<std::int32_t>(0x88890008u);
inline constexpr std::int32_t MicHrUnexpected = static_cast<std::int32_t>(0x8000FFFFu);
inline constexpr std::int32_t MicHrFail = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t MicHrOutOfMemory = static_cast<std::int32_t>(0x8007000Eu);

// File name of the library, looked up beside the program's executable.
inline constexpr const char* kMorvaneMicLibraryName = "libMorvaneMic.so";

// The 21 exports.
MORVANE_MIC_API int setRealMicIndex(int index);
MORVANE_MIC_API int setVideoMaterial(const wchar_t* path);
MORVANE_MIC_API int startMorvaneMic(int on);
MORVANE_MIC_API int changeMicVolume(int percent);
MORVANE_MIC_API int changeMicNoise(int level);
MORVANE_MIC_API int changeVideoMaterialVolume(int percent);
MORVANE_MIC_API int setTeskarmicWorkingMode(int mode);
MORVANE_MIC_API int setTeskarmicDeviceName(const wchar_t* name);
MORVANE_MIC_API int getTeskarmicDeviceName(wchar_t* buffer, int capacity);
MORVANE_MIC_API int setTeskarmicMonitorEnabled(int enabled);
MORVANE_MIC_API int startMorvaneSpeaker(int on);
MORVANE_MIC_API int changeSpeakerVolume(int percent);
MORVANE_MIC_API int startPcmPlaying(int on);
MORVANE_MIC_API int playPcmToMorvaneMic(const void* pcm, int bytes);
MORVANE_MIC_API int changePcmVolume(int percent);
MORVANE_MIC_API int startSystemAudioPlaying(int on);
MORVANE_MIC_API int playSystemAudioToMorvaneMic(const void* pcm, int bytes);
MORVANE_MIC_API int morvaneMicGetLastError();
MORVANE_MIC_API int morvaneMicFlushPcm();
MORVANE_MIC_API int morvaneMicGetBufferedMs();
MORVANE_MIC_API int morvaneMicGetPcmQueueState(MicPcmQueueState* out, int size);

// Function-pointer types for binding the exports with dlsym.
typedef int (*MorvaneMicSetRealMicIndexFn)(int index);
typedef int (*MorvaneMicSetVideoMaterialFn)(const wchar_t* path);
typedef int (*MorvaneMicStartMicFn)(int on);
typedef int (*MorvaneMicChangeMicVolumeFn)(int percent);
typedef int (*MorvaneMicChangeMicNoiseFn)(int level);
typedef int (*MorvaneMicChangeVideoMaterialVolumeFn)(int percent);
typedef int (*MorvaneMicSetWorkingModeFn)(int mode);
typedef int (*MorvaneMicSetDeviceNameFn)(const wchar_t* name);
typedef int (*MorvaneMicGetDeviceNameFn)(wchar_t* buffer, int capacity);
typedef int (*MorvaneMicSetMonitorEnabledFn)(int enabled);
typedef int (*MorvaneMicStartSpeakerFn)(int on);
typedef int (*MorvaneMicChangeSpeakerVolumeFn)(int percent);
typedef int (*MorvaneMicStartPcmPlayingFn)(int on);
typedef int (*MorvaneMicPlayPcmFn)(const void* pcm, int bytes);
typedef int (*MorvaneMicChangePcmVolumeFn)(int percent);
typedef int (*MorvaneMicStartSystemAudioPlayingFn)(int on);
typedef int (*MorvaneMicPlaySystemAudioFn)(const void* pcm, int bytes);
typedef int (*MorvaneMicGetLastErrorFn)();
typedef int (*MorvaneMicFlushPcmFn)();
typedef int (*MorvaneMicGetBufferedMsFn)();
typedef int (*MorvaneMicGetPcmQueueStateFn)(MicPcmQueueState* out, int size);

// The export names, in the order the program's binding resolves them (the
// first 18 are the ones the desktop program requires).
inline constexpr const char* kMorvaneMicExportNames[21] = {
    "setRealMicIndex",
    "setVideoMaterial",
    "startMorvaneMic",
    "changeMicVolume",
    "changeMicNoise",
    "changeVideoMaterialVolume",
    "setTeskarmicWorkingMode",
    "setTeskarmicDeviceName",
    "getTeskarmicDeviceName",
    "setTeskarmicMonitorEnabled",
    "startMorvaneSpeaker",
    "changeSpeakerVolume",
    "startPcmPlaying",
    "playPcmToMorvaneMic",
    "changePcmVolume",
    "startSystemAudioPlaying",
    "playSystemAudioToMorvaneMic",
    "morvaneMicGetLastError",
    "morvaneMicFlushPcm",
    "morvaneMicGetBufferedMs",
    "morvaneMicGetPcmQueueState",
};
