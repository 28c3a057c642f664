/*
 * Binds the microphone library in stages and turns each kind of failure into its own code. load()
 * checks the path and the file first, then takes the mutex, opens the library and resolves the
 * exports into a local table. The members are set together only once every export is found, so the
 * binding is either complete or empty. unload() undoes this in the opposite order, and both leave
 * their result as the thread's last error.
 */
#include "media/mic/MicBridgeBinding.h"

#include <algorithm>
#include <cctype>

#include <sys/stat.h>

#include "media/libpath/LibraryPathRules.h"
#include "platform/base/LastError.h"
#include "platform/base/Win32Error.h"

namespace media {

namespace {

constexpr std::uint32_t kBadPathname = 161;

// Writes the slot even when the name is missing, so a failed lookup leaves null there.
template <typename Fn>
bool resolveOne(const platform::DynamicLibrary* library, const char* name, Fn& slot) {
    slot = library->function<Fn>(name);
    return slot != nullptr;
}

// Looks only at the last three characters of the file name, ignoring case: "mic.SO" passes,
// "mic.so.1" does not. Cutting at the last slash first keeps folder names out of the test.
bool hasLibraryExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() < 3) {
        return false;
    }
    std::string extension = name.substr(name.size() - 3);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".so";
}

}  // namespace

// The list is written out by hand, as is the one in allSet(); a new export has to be added to
// both, to resolveExports() and to kCount.
bool MicBridgeExports::allNull() const {
    const void* entries[] = {
        reinterpret_cast<const void*>(setRealMicIndex),
        reinterpret_cast<const void*>(setVideoMaterial),
        reinterpret_cast<const void*>(startMorvaneMic),
        reinterpret_cast<const void*>(changeMicVolume),
        reinterpret_cast<const void*>(changeMicNoise),
        reinterpret_cast<const void*>(changeVideoMaterialVolume),
        reinterpret_cast<const void*>(setTeskarmicWorkingMode),
        reinterpret_cast<const void*>(setTeskarmicDeviceName),
        reinterpret_cast<const void*>(getTeskarmicDeviceName),
        reinterpret_cast<const void*>(setTeskarmicMonitorEnabled),
        reinterpret_cast<const void*>(startMorvaneSpeaker),
        reinterpret_cast<const void*>(changeSpeakerVolume),
        reinterpret_cast<const void*>(startPcmPlaying),
        reinterpret_cast<const void*>(playPcmToMorvaneMic),
        reinterpret_cast<const void*>(changePcmVolume),
        reinterpret_cast<const void*>(startSystemAudioPlaying),
        reinterpret_cast<const void*>(playSystemAudioToMorvaneMic),
        reinterpret_cast<const void*>(morvaneMicGetLastError),
    };
    return std::all_of(std::begin(entries), std::end(entries),
                       [](const void* p) { return p == nullptr; });
}

bool MicBridgeExports::allSet() const {
    return setRealMicIndex && setVideoMaterial && startMorvaneMic && changeMicVolume &&
           changeMicNoise && changeVideoMaterialVolume && setTeskarmicWorkingMode &&
           setTeskarmicDeviceName && getTeskarmicDeviceName && setTeskarmicMonitorEnabled &&
           startMorvaneSpeaker && changeSpeakerVolume && startPcmPlaying && playPcmToMorvaneMic &&
           changePcmVolume && startSystemAudioPlaying && playSystemAudioToMorvaneMic &&
           morvaneMicGetLastError;
}

// Unloading here also sets the calling thread's last error to 0.
MicBridgeBinding::~MicBridgeBinding() {
    unload();
}

void MicBridgeBinding::clearExports(MicBridgeExports& table) {
    table = MicBridgeExports{};
}

std::uint32_t MicBridgeBinding::resolveExports(const platform::DynamicLibrary* library,
                                               MicBridgeExports& table) {
    if (library == nullptr) {
        return platform::win32::kInvalidHandle;
    }
    // The chain stops at the first missing name, which leaves the earlier slots filled and the
    // later ones as they were. That is why a failure clears the whole table: no caller can pick up
    // a half-resolved set.
    const bool resolved =
        resolveOne(library, "setRealMicIndex", table.setRealMicIndex) &&
        resolveOne(library, "setVideoMaterial", table.setVideoMaterial) &&
        resolveOne(library, "startMorvaneMic", table.startMorvaneMic) &&
        resolveOne(library, "changeMicVolume", table.changeMicVolume) &&
        resolveOne(library, "changeMicNoise", table.changeMicNoise) &&
        resolveOne(library, "changeVideoMaterialVolume", table.changeVideoMaterialVolume) &&
        resolveOne(library, "setTeskarmicWorkingMode", table.setTeskarmicWorkingMode) &&
        resolveOne(library, "setTeskarmicDeviceName", table.setTeskarmicDeviceName) &&
        resolveOne(library, "getTeskarmicDeviceName", table.getTeskarmicDeviceName) &&
        resolveOne(library, "setTeskarmicMonitorEnabled", table.setTeskarmicMonitorEnabled) &&
        resolveOne(library, "startMorvaneSpeaker", table.startMorvaneSpeaker) &&
        resolveOne(library, "changeSpeakerVolume", table.changeSpeakerVolume) &&
        resolveOne(library, "startPcmPlaying", table.startPcmPlaying) &&
        resolveOne(library, "playPcmToMorvaneMic", table.playPcmToMorvaneMic) &&
        resolveOne(library, "changePcmVolume", table.changePcmVolume) &&
        resolveOne(library, "startSystemAudioPlaying", table.startSystemAudioPlaying) &&
        resolveOne(library, "playSystemAudioToMorvaneMic", table.playSystemAudioToMorvaneMic) &&
        resolveOne(library, "morvaneMicGetLastError", table.morvaneMicGetLastError);
    if (!resolved) {
        clearExports(table);
        return platform::win32::kProcNotFound;
    }
    return 0;
}

std::uint32_t MicBridgeBinding::load(const std::string& path) {
    // Cleared first, so that a non-zero value read after a failed path resolution comes from this
    // call and not from earlier work on the thread.
    platform::setLastError(0);
    auto finish = [](std::uint32_t result) {
        platform::setLastError(result);
        return result;
    };
    // Tested apart from the resolution below, which also fails on an empty path, so that the
    // caller gets 87 here and not 161.
    if (trimAndUnquotePath(path).empty()) {
        return finish(platform::win32::kInvalidParameter);
    }
    std::string absolute;
    if (!resolveProgramRelativePath(path, absolute)) {
        const std::uint32_t error = platform::lastError();
        return finish(error != 0 ? error : kBadPathname);
    }
    struct stat info {};
    // The order of the checks decides the code: a missing file without the ".so" ending reports 2,
    // and an existing one reports 11. stat() follows links, so a link to a folder counts as a
    // folder.
    if (::stat(absolute.c_str(), &info) != 0) {
        return finish(platform::win32::kFileNotFound);
    }
    if (S_ISDIR(info.st_mode)) {
        return finish(kBadPathname);
    }
    if (!hasLibraryExtension(absolute)) {
        return finish(platform::win32::kBadFormat);
    }

    std::uint32_t result = 0;
    {
        // The path and file checks above use no members and run without the lock. From here on the
        // lock is held across opening and resolving, so two concurrent loads cannot both find the
        // binding empty.
        std::lock_guard lock(mutex_);
        if (module_) {
            // The stored path is already resolved, so different spellings of one file, such as
            // "a/../mic.so" and "mic.so", count as the same binding.
            result = isSamePath(path_, absolute) ? 0 : platform::win32::kAlreadyExists;
        } else {
            auto loaded = platform::DynamicLibrary::load(absolute);
            if (!loaded.library) {
                result = loaded.error != 0 ? loaded.error : platform::win32::kModNotFound;
            } else {
                // A local table keeps exports_ untouched until everything has resolved.
                MicBridgeExports table;
                result = resolveExports(loaded.library.get(), table);
                if (result == 0) {
                    // Moving the library out of `loaded` keeps it open; the pointers in the table
                    // are valid only as long as module_ holds it.
                    module_ = std::move(loaded.library);
                    path_ = absolute;
                    exports_ = table;
                }
                // On failure the library is freed again as `loaded` goes.
            }
        }
    }
    return finish(result);
}

bool MicBridgeBinding::isLoaded() const {
    std::lock_guard lock(mutex_);
    return module_ != nullptr;
}

std::string MicBridgeBinding::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

std::uint32_t MicBridgeBinding::unload() {
    {
        std::lock_guard lock(mutex_);
        if (module_) {
            // The pointers go before the library does, so the table never holds addresses from a
            // library already released. Without a bound module there is nothing to undo, and a
            // repeated unload() is harmless.
            clearExports(exports_);
            module_.reset();
            path_.clear();
        }
    }
    platform::setLastError(0);
    return 0;
}

}  // namespace media
