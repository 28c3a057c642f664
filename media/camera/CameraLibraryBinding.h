#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/registry/RegistryStore.h"

// Binding of the camera library: loads libMorvane.so from the program's
// folder, resolves its table of exports (every one must exist), and makes
// sure the library's filter class is registered, so that other programs can
// open the camera. After binding, the call wrappers (CameraLibrary.h) reach
// the exports; nothing ever unbinds or unloads the library.
//
// Every step returns a Windows-style result code (platform/base/Win32Error.h)
// and leaves it as the calling thread's last error: 0 success, 2 no such
// file, 5 access denied, 11 not a ".so", 14 out of memory, 87 empty path or
// invalid argument, 127 an export is missing or nothing registered the
// class, 161 a folder or an unusable path, 183 another library is already
// bound, 193 not a shared library for this machine, 258 the registration
// program did not end in time, 740 registration needs elevation, 1603 the
// registration reported success but the check still fails.
//
// Threads: loading and registration run under one process-wide binding lock
// (normally on the GUI thread at start-up); the seams are set by tests
// before any call.
namespace media {

// Filter class and the video-input category it is registered in.
inline constexpr const char* kCameraFilterClsid = "{F0EC7409-FF00-45C4-ABBF-ADB13FEE53C4}";
inline constexpr const char* kVideoInputCategory = "{860BB310-5D01-11D0-BD3B-00A0C911CE86}";
// Library names, relative to the program's folder: the library, and its
// 32-bit twin for camera clients of that bitness, in bin32/ beside the
// program's folder (an empty twin path skips registering the twin).
inline constexpr const char* kCameraLibrary = "libMorvane.so";
inline constexpr const char* kCameraTwinLibrary = "../bin32/libMorvane.so";
// The 32-bit registration program that registers the twin, relative to the
// program's folder.
inline constexpr const char* kTwinRegistrationProgram = "../bin32/regsvr32";

struct CameraBindingSeams {
    // Whether the process may register machine-wide (default: effective
    // user is root).
    std::function<bool()> isElevated;
    // The registration program for the twin (default:
    // kTwinRegistrationProgram) and how long to wait for it.
    std::string registrationProgram;
    int registrationTimeoutMs = 60000;
};
void setCameraBindingSeams(CameraBindingSeams seams);

// How registering the 32-bit twin went: its code (0: registered) and, when
// it failed, why, in words for the log.
struct CameraTwinRegistration {
    std::uint32_t code = 0;
    std::string reason;
};

// Binds and registers the library, then registers the twin. The camera
// needs only the library: a twin that cannot be registered (not built, its
// registration program cannot run on this machine, registration refused)
// does not fail the call; its outcome goes to `twin` when given.
std::uint32_t loadmorvanedll(CameraTwinRegistration* twin = nullptr);
// The library, then the twin; the first failing code of either.
std::uint32_t loadAndRegisterCameraLibraries(const std::string& libraryPath,
                                             const std::string& twinPath);
// Registers the twin in the 32-bit view through the registration program;
// on failure `reason` (when given) says why.
std::uint32_t registerCameraTwin(const std::string& twinPath, std::string* reason = nullptr);
std::uint32_t loadCameraLibrary(const std::string& path);
// Checks the file for the expected machine and returns its absolute path.
std::uint32_t checkCameraLibraryFile(const std::string& path, bool x64Expected,
                                     std::string* absolutePath);
bool isCameraFilterRegistered(const std::string& serverPath, platform::RegistryView view);
// Runs the registration program on `libraryPath` ("/s /n /i:user" when
// `userForm`, else "/s"); on failure `reason` (when given) says why.
std::uint32_t runRegsvr32(const std::string& libraryPath, bool userForm,
                          std::string* reason = nullptr);
bool isProcessElevated();
// HRESULT of a registration entry point to a result code.
std::uint32_t registrationResultToCode(std::int32_t hresult);

// The start-up call: bind, InitVcam, placeholder "verImg.bmp". Logs and
// returns the first failing code. A twin that could not be registered is
// logged as one warning with the reason; the camera starts without it.
int initVirtualCameraLibrary();

// The path the library was bound from (empty while unbound).
std::string boundCameraLibraryPath();

}  // namespace media
