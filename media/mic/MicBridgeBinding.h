#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/dl/DynamicLibrary.h"
#include "vmic/MorvaneMicApi.h"

// One client's binding of the microphone library.
//
// Checks the library file, loads it, resolves its 18 exports by name into a
// table, answers whether it is bound, and unloads it. Each client (the
// virtual microphone bridge, the physical-microphone controller) owns its own
// instance; both load the same file, which the system then counts twice.
// Results are Windows-style codes (0 success); load() and unload() also leave
// them as the thread's last error (platform::lastError()).
//
// Threads: load, isLoaded and unload are serialised by the instance's mutex.
// Clients call the exports through exports() without the mutex, and only
// after a load reported 0 (or isLoaded() said true); no instance is unloaded
// while its client still calls.
namespace media {

// The 18 exports the desktop program resolves, in resolution order.
struct MicBridgeExports {
    MorvaneMicSetRealMicIndexFn setRealMicIndex = nullptr;
    MorvaneMicSetVideoMaterialFn setVideoMaterial = nullptr;
    MorvaneMicStartMicFn startMorvaneMic = nullptr;
    MorvaneMicChangeMicVolumeFn changeMicVolume = nullptr;
    MorvaneMicChangeMicNoiseFn changeMicNoise = nullptr;
    MorvaneMicChangeVideoMaterialVolumeFn changeVideoMaterialVolume = nullptr;
    MorvaneMicSetWorkingModeFn setTeskarmicWorkingMode = nullptr;
    MorvaneMicSetDeviceNameFn setTeskarmicDeviceName = nullptr;
    MorvaneMicGetDeviceNameFn getTeskarmicDeviceName = nullptr;
    MorvaneMicSetMonitorEnabledFn setTeskarmicMonitorEnabled = nullptr;
    MorvaneMicStartSpeakerFn startMorvaneSpeaker = nullptr;
    MorvaneMicChangeSpeakerVolumeFn changeSpeakerVolume = nullptr;
    MorvaneMicStartPcmPlayingFn startPcmPlaying = nullptr;
    MorvaneMicPlayPcmFn playPcmToMorvaneMic = nullptr;
    MorvaneMicChangePcmVolumeFn changePcmVolume = nullptr;
    MorvaneMicStartSystemAudioPlayingFn startSystemAudioPlaying = nullptr;
    MorvaneMicPlaySystemAudioFn playSystemAudioToMorvaneMic = nullptr;
    MorvaneMicGetLastErrorFn morvaneMicGetLastError = nullptr;

    static constexpr int kCount = 18;
    bool allNull() const;
    bool allSet() const;
};

class MicBridgeBinding {
public:
    MicBridgeBinding() = default;
    ~MicBridgeBinding();
    MicBridgeBinding(const MicBridgeBinding&) = delete;
    MicBridgeBinding& operator=(const MicBridgeBinding&) = delete;

    // Loads the library at `path` (absolute, or relative to the executable's
    // folder) and resolves the exports. 87 empty path, 2 missing file, 161
    // folder or unusable path, 11 not a ".so", 183 bound to another file,
    // 126 the loader refused it, 127 an export is missing. Loading the bound
    // file again is a no-op reporting 0.
    std::uint32_t load(const std::string& path);
    bool isLoaded() const;
    // Always 0: clears the table, drops this instance's reference.
    std::uint32_t unload();

    // The bound table; all null while unbound.
    const MicBridgeExports& exports() const { return exports_; }
    std::string path() const;

    // Resolves the 18 names of `library` into `table` in order; stops at the
    // first missing one, clears the table and returns 127. 6 for a null
    // library (table untouched).
    static std::uint32_t resolveExports(const platform::DynamicLibrary* library,
                                        MicBridgeExports& table);
    static void clearExports(MicBridgeExports& table);

private:
    mutable std::mutex mutex_;
    // Guarded by mutex_ (the table is also read without it by the client,
    // only while bound):
    std::unique_ptr<platform::DynamicLibrary> module_;
    std::string path_;
    MicBridgeExports exports_;
};

}  // namespace media
