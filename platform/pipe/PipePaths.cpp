/*
 * Turns a bare name into a socket or lock path inside a folder private to the effective user. Both
 * path functions go through fileInRuntimeDir(), which checks the name before it touches the
 * folder, so a bad name creates nothing on disk. The folder is looked up afresh on every call.
 */
#include "platform/pipe/PipePaths.h"

#include <cstdlib>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/base/PrivateFolder.h"

namespace platform {
namespace {

bool validName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 80) {
        return false;
    }
    for (char c : name) {
        if (c == '/' || c == '\0') {
            return false;
        }
    }
    return true;
}

PipePathResult fileInRuntimeDir(const std::string& name, const char* suffix) {
    if (!validName(name)) {
        return {{}, PipePathError::BadName};
    }
    PipePathResult dir = pipeRuntimeDirectory();
    if (dir.error != PipePathError::None) {
        return dir;
    }
    return {dir.path + "/" + name + suffix, PipePathError::None};
}

}  // namespace

PipePathResult pipeRuntimeDirectory() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg != nullptr && xdg[0] == '/') {
        struct stat st {};
        // A relative, missing or foreign folder is passed over without an error, and so is a
        // subfolder that fails its check: control falls through to /tmp.
        if (stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) {
            std::string path = std::string(xdg) + "/morvane";
            if (ensurePrivateFolder(path)) {
                return {path, PipePathError::None};
            }
        }
    }
    std::string path = "/tmp/morvane-" + std::to_string(geteuid());
    if (ensurePrivateFolder(path)) {
        return {path, PipePathError::None};
    }
    return {{}, PipePathError::NoRuntimeDir};
}

PipePathResult pipeSocketPath(const std::string& name) {
    PipePathResult result = fileInRuntimeDir(name, ".sock");
    // Room is kept for the ending NUL: with Linux's 108-byte sun_path, 107 characters pass and 108
    // give BadName.
    if (result.error == PipePathError::None &&
        result.path.size() >= sizeof(sockaddr_un{}.sun_path)) {
        return {{}, PipePathError::BadName};
    }
    return result;
}

PipePathResult instanceLockPath(const std::string& name) {
    return fileInRuntimeDir(name, ".lock");
}

}  // namespace platform
