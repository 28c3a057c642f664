/*
 * Asks the system for file paths, through /proc/self/exe for the running program and through
 * dladdr() for the object that contains an address.
 */
#include "platform/dl/ModulePath.h"

#include <climits>
#include <cstdlib>

#include <dlfcn.h>
#include <unistd.h>

namespace platform {

std::string executablePath() {
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) {
        return {};
    }
    // readlink() writes no terminator, so the length is passed explicitly.
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string executableFolder() {
    std::string path = executablePath();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    // Keeps the slash for a program in the root folder: /app gives /, while /opt/app gives /opt.
    path.resize(slash == 0 ? 1 : slash);
    return path;
}

std::string modulePathOf(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    char resolved[PATH_MAX + 1];
    if (::realpath(info.dli_fname, resolved) == nullptr) {
        // Falls back to the loader's own name for the object, which may be relative.
        return info.dli_fname;
    }
    return resolved;
}

}  // namespace platform
