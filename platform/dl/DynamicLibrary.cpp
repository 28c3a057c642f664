/*
 * Wraps dlopen(), dlsym() and dlclose() and turns load and lookup failures into Windows-style
 * error codes. load() creates the library object, symbol() then looks up its exports, and the
 * destructor closes the handle unless release() was called. Both load() and symbol() set the
 * thread's last error on success too, and keep failure text in a thread-local string.
 */
#include "platform/dl/DynamicLibrary.h"

#include <cerrno>

#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/base/LastError.h"
#include "platform/base/Win32Error.h"

namespace platform {

namespace {
thread_local std::string tlsLoaderMessage;
}

DynamicLibrary::LoadResult DynamicLibrary::load(const std::string& path) {
    tlsLoaderMessage.clear();
    if (path.empty()) {
        setLastError(win32::kInvalidParameter);
        return {nullptr, win32::kInvalidParameter};
    }
    struct stat st {};
    // Checked first so that a missing file gets a code based on errno; dlopen() reports its
    // failures only as text.
    if (::stat(path.c_str(), &st) != 0) {
        const std::uint32_t error = win32::fromErrno(errno);
        tlsLoaderMessage = path + ": not found";
        setLastError(error);
        return {nullptr, error};
    }
    // A bare name would make dlopen search the library folders; the callers
    // always mean a file.
    const std::string loadPath = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = ::dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* message = ::dlerror();
        tlsLoaderMessage = message != nullptr ? message : "dlopen failed";
        setLastError(win32::kModNotFound);
        return {nullptr, win32::kModNotFound};
    }
    setLastError(0);
    return {std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle, path)), 0};
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_ != nullptr && !keepLoaded_) {
        ::dlclose(handle_);
    }
}

void* DynamicLibrary::symbol(const char* name) const {
    if (name == nullptr || *name == '\0') {
        setLastError(win32::kInvalidParameter);
        return nullptr;
    }
    ::dlerror();
    // The dlerror() call above discards any older message, so that the one read below belongs to
    // this lookup.
    void* address = ::dlsym(handle_, name);
    if (address == nullptr) {
        const char* message = ::dlerror();
        // An export whose address is null also counts as missing; dlerror() then has no text,
        // hence the fallback.
        tlsLoaderMessage = message != nullptr ? message : std::string(name) + ": not found";
        setLastError(win32::kProcNotFound);
        return nullptr;
    }
    setLastError(0);
    return address;
}

std::string DynamicLibrary::lastLoaderMessage() {
    return tlsLoaderMessage;
}

}  // namespace platform
