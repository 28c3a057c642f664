/*
 * Creates and checks folders reserved for the effective user, and opens files inside them. Every
 * path ends in the same test of type, owner and mode, whether the folder was just made or already
 * there.
 */
#include "platform/base/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool isPrivate(const struct stat& st) {
    // The mask 077 covers all group and other bits: mode 0700 passes, 0750 leaves 050 and fails.
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

bool isBareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

bool isPrivateFolder(const std::string& path) {
    struct stat st {};
    // lstat examines a symbolic link itself, so a link to a private folder is refused.
    return lstat(path.c_str(), &st) == 0 && isPrivate(st);
}

bool ensurePrivateFolder(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // EEXIST is not an error yet, as the check below decides whether the existing entry is
    // acceptable.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return isPrivateFolder(path);
}

std::string privateTemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    std::string path = base + "/morvane-" + std::to_string(geteuid());
    return ensurePrivateFolder(path) ? path : std::string();
}

int openInPrivateFolder(const std::string& folder, const std::string& name, int flags) {
    if (!isBareName(name)) {
        errno = EINVAL;
        return -1;
    }
    // Holding the directory open means the check and openat act on the same folder, even if the
    // path is replaced in between.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        return -1;
    }
    struct stat st {};
    if (fstat(dir, &st) != 0 || !isPrivate(st)) {
        close(dir);
        errno = EPERM;
        return -1;
    }
    const int fd = openat(dir, name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Saved because close may overwrite errno.
    const int openErrno = errno;
    close(dir);
    if (fd < 0) {
        errno = openErrno;
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

}  // namespace platform
