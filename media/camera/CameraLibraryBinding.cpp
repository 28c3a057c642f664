/*
 * Binds the camera library once per process, fills the export table behind the call wrappers, and
 * gets the filter class registered for 64-bit and 32-bit camera clients. At start-up,
 * initVirtualCameraLibrary calls loadmorvanedll, which binds through loadCameraLibrary and then
 * tries registerCameraTwin; the wrappers are called only after that. Both registration paths check
 * the file, stop early when the class is already registered, try a per-user registration first and
 * fall back to a machine-wide one that needs elevation. Success is decided by reading the registry
 * back, not by what the entry point or program returned. One mutex guards the bound library and
 * its path.
 */
#include "media/camera/CameraLibraryBinding.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include <unistd.h>

#include <QDebug>

#include "media/camera/CameraExportTable.h"
#include "media/camera/CameraLibrary.h"
#include "media/libpath/LibraryPathRules.h"
#include "platform/base/LastError.h"
#include "platform/base/Win32Error.h"
#include "platform/dl/DynamicLibrary.h"
#include "platform/dl/ElfCheck.h"
#include "platform/dl/ModulePath.h"
#include "platform/process/Process.h"

namespace media {

namespace win32 = platform::win32;
using platform::RegistryHive;
using platform::RegistryStore;
using platform::RegistryValueType;
using platform::RegistryView;

namespace {

// A function-local static is created on first use, under the language's own locking, so the mutex
// exists however early the first caller comes.
std::mutex& bindingMutex() {
    static std::mutex mutex;
    return mutex;
}

// Guarded by bindingMutex(). The library stays loaded once bound.
platform::DynamicLibrary* boundLibrary = nullptr;
// Absolute path of the bound library, compared with later load requests; empty until a load has
// succeeded.
std::string boundPath;

CameraBindingSeams& seams() {
    static CameraBindingSeams s;
    return s;
}

// Stores the code as the thread's last error and hands it back, so a return through it keeps both
// in step even when calls made in between changed the last error.
std::uint32_t report(std::uint32_t code) {
    platform::setLastError(code);
    return code;
}

// Key whose value names the library file that serves the filter class. The braces are part of the
// class id constant, so none are added here.
std::string classKey() {
    return std::string("CLSID\\") + kCameraFilterClsid + "\\InprocServer32";
}

// Key that lists the filter under the video-input category. isCameraFilterRegistered needs it as
// well as classKey().
std::string categoryInstanceKey() {
    return std::string("CLSID\\") + kVideoInputCategory + "\\Instance\\" + kCameraFilterClsid;
}

// %NAME% expanded from the environment; unknown names stay as written.
std::string expandEnvironment(const std::string& text) {
    // With HOME=/root, "%HOME%/cam.so" becomes "/root/cam.so". Values are appended without being
    // scanned again, so a percent sign inside one is not expanded.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('%', i);
        if (open == std::string::npos) {
            out += text.substr(i);
            break;
        }
        const std::size_t close = text.find('%', open + 1);
        // A percent sign without a partner is ordinary text: "50%" is copied as it is.
        if (close == std::string::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        const std::string name = text.substr(open + 1, close - open - 1);
        // "%%" gives an empty name, which skips the lookup and stays as two percent signs.
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        out += value != nullptr ? std::string(value) : text.substr(open, close - open + 1);
        i = close + 1;
    }
    return out;
}

void clearExportTable() {
    auto& t = camera_detail::cameraExportTable();
    t.initVcam.store(nullptr);
    t.setOutputFormat.store(nullptr);
    t.sendFrameYuy2.store(nullptr);
    t.sendFrameNv12.store(nullptr);
    t.getMultiMediaToCamera.store(nullptr);
    t.getImageToCamera.store(nullptr);
    t.setFriendlyName.store(nullptr);
    t.setMirrorEnabled.store(nullptr);
    t.setFlipEnabled.store(nullptr);
    t.setRotateRightDegree.store(nullptr);
    t.setVacantImg.store(nullptr);
    t.setVcamOn.store(nullptr);
}

// Resolves every export in table order; false at the first missing one.
bool resolveExportTable(const platform::DynamicLibrary& library) {
    using namespace camera_detail;
    struct Slot {
        const char* name;
        void* address = nullptr;
    };
    // The order here is a contract with the stores below, which pick addresses by index. A name
    // inserted in the middle shifts all later indexes and would put an address behind the wrong
    // function type.
    Slot entries[] = {{"InitVcam"},
                      {"SetOutputFormat"},
                      {"SendFrameYUY2"},
                      {"SendFrameNV12"},
                      {"getMultiMediaToCamera"},
                      {"getImageToCamera"},
                      {"SetFriendlyName"},
                      {"SetMirrorEnabled"},
                      {"SetFlipEnabled"},
                      {"SetRotateRightDegree"},
                      {"SetVacantImg"},
                      {"setVcamOn"}};
    // All addresses are collected before the first store, so a library lacking one export never
    // leaves the table half filled.
    for (Slot& slot : entries) {
        slot.address = library.symbol(slot.name);
        if (slot.address == nullptr) {
            return false;
        }
    }
    auto& t = cameraExportTable();
    t.initVcam.store(reinterpret_cast<InitVcamFn>(entries[0].address));
    t.setOutputFormat.store(reinterpret_cast<SetOutputFormatFn>(entries[1].address));
    t.sendFrameYuy2.store(reinterpret_cast<SendFrameFn>(entries[2].address));
    t.sendFrameNv12.store(reinterpret_cast<SendFrameFn>(entries[3].address));
    t.getMultiMediaToCamera.store(reinterpret_cast<SetTextFn>(entries[4].address));
    t.getImageToCamera.store(reinterpret_cast<SetTextFn>(entries[5].address));
    t.setFriendlyName.store(reinterpret_cast<SetTextFn>(entries[6].address));
    t.setMirrorEnabled.store(reinterpret_cast<SetIntFn>(entries[7].address));
    t.setFlipEnabled.store(reinterpret_cast<SetIntFn>(entries[8].address));
    t.setRotateRightDegree.store(reinterpret_cast<SetIntFn>(entries[9].address));
    t.setVacantImg.store(reinterpret_cast<SetTextFn>(entries[10].address));
    t.setVcamOn.store(reinterpret_cast<SetIntFn>(entries[11].address));
    return true;
}

// Only the last extension counts, in any letter case: "libA.SO" passes, while "libA.so.1" has the
// extension ".1" and does not.
bool hasSharedLibraryExtension(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    std::string lower(ext);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == ".so";
}

}  // namespace

void setCameraBindingSeams(CameraBindingSeams s) {
    seams() = std::move(s);
}

bool isProcessElevated() {
    if (seams().isElevated) {
        return seams().isElevated();
    }
    return ::geteuid() == 0;
}

// Turns a signed HRESULT into a plain result code. Any non-negative value is success, so S_FALSE
// (1) also gives 0.
std::uint32_t registrationResultToCode(std::int32_t hr) {
    if (hr >= 0) {
        return 0;
    }
    const auto value = static_cast<std::uint32_t>(hr);
    switch (value) {
        case 0x80070005u:
            return win32::kAccessDenied;
        case 0x8007000Eu:
            return win32::kOutOfMemory;
        case 0x80070057u:
            return win32::kInvalidParameter;
        default:
            break;
    }
    // Facility 7 wraps a Win32 error in the low 16 bits. For 0x800700C1 the upper half is 0x8007,
    // masked to 7, and the low half 0xC1 gives 193. A low half of zero is excluded because
    // returning it would read as success.
    if (((value >> 16) & 0x1FFFu) == 7 && (value & 0xFFFFu) != 0) {
        return value & 0xFFFFu;
    }
    return 1603;
}

// The order of the checks decides the code: a folder named "x.so" gives 161, not 11, and the ELF
// header is read only for an existing file with the right extension. The output path is written
// only on success.
std::uint32_t checkCameraLibraryFile(const std::string& path, bool x64Expected,
                                     std::string* absolutePath) {
    if (trimAndUnquotePath(path).empty()) {
        return report(win32::kInvalidParameter);
    }
    std::string absolute;
    if (!resolveProgramRelativePath(path, absolute)) {
        const std::uint32_t error = platform::lastError();
        // 161 stands in when the resolver failed but left no last error, since returning 0 would
        // look like success.
        return report(error != 0 ? error : 161);
    }
    std::error_code ec;
    // status() follows symbolic links, so a link is judged by its target and a dangling one counts
    // as not found.
    const auto status = std::filesystem::status(absolute, ec);
    if (ec || !std::filesystem::exists(status)) {
        return report(win32::kFileNotFound);
    }
    if (std::filesystem::is_directory(status)) {
        return report(161);
    }
    if (!hasSharedLibraryExtension(absolute)) {
        return report(win32::kBadFormat);
    }
    const std::uint32_t elf = platform::checkElfSharedLibrary(
        absolute, x64Expected ? platform::ElfMachine::X86_64 : platform::ElfMachine::I386);
    if (elf != 0) {
        return report(elf);
    }
    if (absolutePath != nullptr) {
        *absolutePath = absolute;
    }
    return report(0);
}

// True only when the class key names an existing file, the category lists the filter, and that
// file is the expected one. An empty serverPath accepts whichever library is registered.
bool isCameraFilterRegistered(const std::string& serverPath, RegistryView view) {
    const RegistryStore store = RegistryStore::fromEnvironment();
    const platform::RegistryRead read =
        store.getValue(RegistryHive::ClassesRoot, view, classKey(), "");
    if (read.error != 0 || (read.value.type != RegistryValueType::String &&
                            read.value.type != RegistryValueType::ExpandString)) {
        return false;
    }
    std::string registered = read.value.text;
    // Registry strings may be stored with their terminating zeros, which would otherwise become
    // part of the path and spoil the comparison.
    while (!registered.empty() && registered.back() == '\0') {
        registered.pop_back();
    }
    // Only the expandable type has its %NAME% parts replaced; in a plain string they are literal
    // characters.
    if (read.value.type == RegistryValueType::ExpandString) {
        registered = expandEnvironment(registered);
    }
    if (registered.empty()) {
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::exists(registered, ec)) {
        return false;
    }
    if (store.openKey(RegistryHive::ClassesRoot, view, categoryInstanceKey()) != 0) {
        return false;
    }
    return serverPath.empty() || isSamePath(registered, serverPath);
}

// Runs the registration program and waits for it. Success means only that it exited with 0, so
// callers check the registry themselves afterwards. `reason` is left untouched on success.
std::uint32_t runRegsvr32(const std::string& libraryPath, bool userForm, std::string* reason) {
    auto fail = [reason](std::uint32_t code, const std::string& why) {
        if (reason != nullptr) {
            *reason = why;
        }
        return report(code);
    };
    std::string program = seams().registrationProgram;
    // A program set through the seams is used as given; the default is resolved against the
    // program's folder only when none is set.
    if (program.empty() && !resolveProgramRelativePath(kTwinRegistrationProgram, program)) {
        const std::uint32_t error = platform::lastError();
        return fail(error != 0 ? error : win32::kFileNotFound,
                    std::string("the registration program's path cannot be formed from ") +
                        kTwinRegistrationProgram);
    }
    std::error_code ec;
    if (!std::filesystem::exists(program, ec)) {
        return fail(win32::kFileNotFound, "the registration program " + program + " is missing");
    }
    platform::SpawnOptions options;
    options.program = program;
    // The arguments are passed as separate entries, so a library path with spaces needs no
    // quoting.
    options.arguments = userForm ? std::vector<std::string>{"/s", "/n", "/i:user", libraryPath}
                                 : std::vector<std::string>{"/s", libraryPath};
    platform::ProcessError error = platform::ProcessError::None;
    int systemError = 0;
    platform::Process process = platform::Process::spawn(options, &error, &systemError);
    if (!process.valid()) {
        return fail(
            error == platform::ProcessError::NotFound ? win32::kFileNotFound : win32::kGenFailure,
            "the registration program " + program +
                " cannot run: " + std::generic_category().message(systemError));
    }
    switch (process.wait(std::chrono::milliseconds(seams().registrationTimeoutMs))) {
        case platform::ProcessWaitResult::Timeout:
            // The program is left running, as a hung registration would be.
            return fail(win32::kWaitTimeout,
                        "the registration program " + program + " did not end within " +
                            std::to_string(seams().registrationTimeoutMs) + " ms");
        case platform::ProcessWaitResult::Failed:
            return fail(win32::kGenFailure,
                        "waiting for the registration program " + program + " failed");
        case platform::ProcessWaitResult::Exited:
            break;
    }
    const auto code = process.exitCode();
    if (!code.has_value()) {
        return fail(win32::kGenFailure,
                    "the registration program " + program + " ended without an exit code");
    }
    if (*code != 0) {
        // The program's own exit code goes only into the text; callers get 1603 for every non-zero
        // exit.
        return fail(1603, "the registration program " + program + " exited with code " +
                              std::to_string(*code));
    }
    return report(0);
}

// Loads and binds on the first successful call, then makes sure the 64-bit registration exists. A
// registration failure does not undo the binding, so the wrappers may work although this returns
// an error.
std::uint32_t loadCameraLibrary(const std::string& path) {
    platform::setLastError(0);
    std::string absolute;
    if (const std::uint32_t code = checkCameraLibraryFile(path, true, &absolute); code != 0) {
        return report(code);
    }
    // Held until return, including while the library's registration entry points run. The mutex is
    // not recursive, so nothing they call on this thread may ask for boundCameraLibraryPath().
    std::lock_guard<std::mutex> lock(bindingMutex());
    if (boundLibrary != nullptr) {
        // Asking again for the bound path skips loading but repeats the registration steps, so a
        // call that ended with 740 can be retried. Another path is refused with 183, as the table
        // serves one library.
        if (!isSamePath(boundPath, absolute)) {
            return report(win32::kAlreadyExists);
        }
    } else {
        auto loaded = platform::DynamicLibrary::load(absolute);
        if (!loaded.library) {
            return report(loaded.error != 0 ? loaded.error : win32::kModNotFound);
        }
        if (!resolveExportTable(*loaded.library)) {
            clearExportTable();
            loaded.library.reset();  // unloads it
            clearExportTable();
            return report(win32::kProcNotFound);
        }
        loaded.library->release();
        // The object is kept for the life of the process because the export table holds raw
        // addresses inside the loaded library.
        boundLibrary = loaded.library.release();
        boundPath = absolute;
    }
    const RegistryView view = RegistryView::View64;
    if (isCameraFilterRegistered(absolute, view)) {
        return report(0);
    }
    using InstallFn = std::int32_t (*)(std::int32_t, const char16_t*);
    using RegisterFn = std::int32_t (*)();
    const auto install = boundLibrary->function<InstallFn>("DllInstall");
    const auto registerServer = boundLibrary->function<RegisterFn>("DllRegisterServer");
    // Stays 127 when the library has neither registration entry point.
    std::uint32_t code = win32::kProcNotFound;
    bool confirmed = false;
    if (install != nullptr) {
        // The per-user form comes first because it is tried without any elevation check.
        const std::int32_t hr = install(1, u"user");
        if (hr >= 0) {
            if (isCameraFilterRegistered(absolute, view)) {
                confirmed = true;
            } else {
                // DllInstall reported success but the registry disagrees. The 0 is not returned as
                // such: DllRegisterServer is tried next, or 127 is reported if that export is
                // absent.
                code = 0;
            }
        } else {
            code = registrationResultToCode(hr);
        }
    }
    if (!confirmed) {
        if (registerServer != nullptr) {
            // From here the outcome of DllInstall no longer matters: an unelevated process gets
            // 740 even if the per-user attempt failed for another reason.
            if (!isProcessElevated()) {
                return report(win32::kElevationRequired);
            }
            const std::int32_t hr = registerServer();
            if (hr < 0) {
                const std::uint32_t mapped = registrationResultToCode(hr);
                // Access denied becomes 740, so callers see one code for missing rights whether
                // the check above or the library noticed it.
                return report(mapped == win32::kAccessDenied ? win32::kElevationRequired : mapped);
            }
            if (!isCameraFilterRegistered(absolute, view)) {
                return report(1603);
            }
        } else {
            return report(code != 0 ? code : win32::kProcNotFound);
        }
    }
    return report(isCameraFilterRegistered(absolute, view) ? 0 : 1603);
}

// Registers through a separate program because a 64-bit process cannot load a 32-bit library. The
// file is checked for the I386 machine and the registry is read in the 32-bit view.
std::uint32_t registerCameraTwin(const std::string& twinPath, std::string* reason) {
    auto fail = [reason](std::uint32_t code, const std::string& why) {
        if (reason != nullptr) {
            *reason = why;
        }
        return report(code);
    };
    std::string twin;
    if (const std::uint32_t code = checkCameraLibraryFile(twinPath, false, &twin); code != 0) {
        switch (code) {
            case win32::kFileNotFound:
                return fail(code, "no twin at " + twinPath + " (not built)");
            case win32::kBadExeFormat:
                return fail(code, twinPath + " is not a 32-bit library");
            default:
                return fail(code, twinPath + " cannot be used");
        }
    }
    const RegistryView view = RegistryView::View32;
    if (!isCameraFilterRegistered(twin, view)) {
        std::string why;
        // The exit code alone is not enough; the program may end with 0 without the class
        // appearing in this view.
        const bool userDone =
            runRegsvr32(twin, true, &why) == 0 && isCameraFilterRegistered(twin, view);
        if (!userDone) {
            if (!isProcessElevated()) {
                return fail(win32::kElevationRequired,
                            (why.empty() ? std::string("the per-user registration failed") : why) +
                                "; registering for all users needs elevation");
            }
            if (const std::uint32_t code = runRegsvr32(twin, false, &why); code != 0) {
                return fail(code, why);
            }
            if (!isCameraFilterRegistered(twin, view)) {
                return fail(1603,
                            "the registration program succeeded but the twin is not "
                            "registered");
            }
        }
    }
    if (!isCameraFilterRegistered(twin, view)) {
        return fail(1603, "the twin is not registered");
    }
    return report(0);
}

// Unlike loadmorvanedll, a failing twin fails this call; the library itself stays bound in that
// case.
std::uint32_t loadAndRegisterCameraLibraries(const std::string& libraryPath,
                                             const std::string& twinPath) {
    if (const std::uint32_t code = loadCameraLibrary(libraryPath); code != 0) {
        return report(code);
    }
    if (twinPath.empty()) {
        return report(0);
    }
    return registerCameraTwin(twinPath);
}

std::uint32_t loadmorvanedll(CameraTwinRegistration* twin) {
    if (const std::uint32_t code = loadCameraLibrary(kCameraLibrary); code != 0) {
        return report(code);
    }
    CameraTwinRegistration outcome;
    outcome.code = registerCameraTwin(kCameraTwinLibrary, &outcome.reason);
    if (twin != nullptr) {
        *twin = outcome;
    }
    // A failed twin has left its own code as the last error, so reporting 0 here brings it back in
    // line with the returned success.
    return report(0);
}

// Returns a copy taken under the lock, so it waits while another thread is still loading or
// registering.
std::string boundCameraLibraryPath() {
    std::lock_guard<std::mutex> lock(bindingMutex());
    return boundPath;
}

int initVirtualCameraLibrary() {
    CameraTwinRegistration twin;
    std::uint32_t code = loadmorvanedll(&twin);
    if (code != 0) {
        qInfo().nospace() << "loadmorvanedll failed, ret=" << code
                          << ", GetLastError=" << platform::lastError();
        return static_cast<int>(code);
    }
    if (twin.code != 0) {
        // 32-bit camera clients cannot open the camera; every other one can.
        qWarning().nospace() << "the camera's 32-bit twin is not registered, ret=" << twin.code
                             << ": " << twin.reason.c_str() << "; the camera starts without it";
    }
    // Must follow the binding: before it, the wrapper returns 127 without reaching the library.
    // The placeholder image is set only once this call has succeeded.
    code = Morvane_InitVcam();
    if (code != 0) {
        qInfo().nospace() << "InitVcam failed, ret=" << code
                          << ", GetLastError=" << platform::lastError();
        return static_cast<int>(code);
    }
    code = Morvane_SetVacantImg(u"verImg.bmp");
    if (code != 0) {
        qInfo().nospace() << "set morvane placeholder image failed, ret=" << code
                          << ", GetLastError=" << platform::lastError();
        return static_cast<int>(code);
    }
    return 0;
}

}  // namespace media
