#include "platform/process/ProcessImages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr char kDeletedSuffix[] = " (deleted)";

// An image replaced on disk while running reads "<path> (deleted)".
void dropDeletedSuffix(std::string& imagePath) {
    const std::string deleted = kDeletedSuffix;
    if (imagePath.size() > deleted.size() &&
        imagePath.compare(imagePath.size() - deleted.size(), deleted.size(), deleted) == 0) {
        imagePath.resize(imagePath.size() - deleted.size());
    }
}

// The kernel keeps at most this many bytes of a command name.
constexpr std::size_t kCommandNameLength = 15;

// /proc/<pid>/comm without its line end; nothing when it cannot be read.
std::optional<std::string> readCommandName(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "re");
    if (file == nullptr) {
        return std::nullopt;
    }
    char text[64] = {};
    const bool read = std::fgets(text, sizeof(text), file) != nullptr;
    std::fclose(file);
    if (!read) {
        return std::nullopt;
    }
    std::string name(text);
    if (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

}  // namespace

std::string canonicalImagePath(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) {
        return {};
    }
    std::filesystem::path resolved = std::filesystem::weakly_canonical(p, ec);
    if (ec) {
        resolved = p.lexically_normal();
    }
    return resolved.string();
}

std::string processImagePath(pid_t pid, int* systemError, const std::string& procRoot) {
    int dummy = 0;
    int& err = systemError != nullptr ? *systemError : dummy;
    err = 0;
    char image[4096];
    const std::string link = procRoot + "/" + std::to_string(pid) + "/exe";
    const ssize_t n = readlink(link.c_str(), image, sizeof(image) - 1);
    if (n <= 0) {
        err = n < 0 ? errno : ENOENT;
        return {};
    }
    std::string imagePath(image, static_cast<std::size_t>(n));
    dropDeletedSuffix(imagePath);
    return canonicalImagePath(imagePath);
}

std::vector<pid_t> listSameImageProcesses(const std::string& executablePath) {
    std::vector<pid_t> result;
    const std::string target = canonicalImagePath(executablePath);
    if (target.empty()) {
        return result;
    }
    DIR* dir = opendir("/proc");
    if (dir == nullptr) {
        return result;
    }
    const pid_t self = getpid();
    const uid_t uid = getuid();
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self) {
            continue;
        }
        std::string base = std::string("/proc/") + entry->d_name;
        struct stat st {};
        if (stat(base.c_str(), &st) != 0 || st.st_uid != uid) {
            continue;
        }
        char image[4096];
        ssize_t n = readlink((base + "/exe").c_str(), image, sizeof(image) - 1);
        if (n <= 0) {
            continue;
        }
        std::string imagePath(image, static_cast<std::size_t>(n));
        dropDeletedSuffix(imagePath);
        if (canonicalImagePath(imagePath) == target) {
            result.push_back(static_cast<pid_t>(pid));
        }
    }
    closedir(dir);
    std::sort(result.begin(), result.end());
    return result;
}

namespace {

// One pass over the process list for processes whose image file name is
// `fileName`: their ids go into `found` (at most one when `firstOnly`);
// `unreadable` counts processes that cannot be ruled out because their image
// link is closed to us. False when the list itself cannot be read.
struct ImageScan {
    std::vector<pid_t> found;
    int unreadable = 0;
    int firstError = 0;
};

bool scanImageName(const std::string& fileName, const std::string& procRoot, bool firstOnly,
                   ImageScan& scan) {
    DIR* dir = opendir(procRoot.c_str());
    if (dir == nullptr) {
        std::fprintf(stderr, "[platform/process] process list %s cannot be read (%s)\n",
                     procRoot.c_str(), std::strerror(errno));
        return false;
    }
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        char image[4096];
        const std::string link = procRoot + "/" + entry->d_name + "/exe";
        const ssize_t n = readlink(link.c_str(), image, sizeof(image) - 1);
        if (n <= 0) {
            // ENOENT: a kernel thread (no image) or a process that has just
            // ended; neither runs a program file.
            if (errno == ENOENT || errno == ESRCH) {
                continue;
            }
            // The image link can be closed to us (another user namespace);
            // the command name (the image's file name cut to 15 bytes) still
            // tells a process that cannot be the one asked for.
            const int linkError = errno;
            const std::optional<std::string> command =
                readCommandName(procRoot + "/" + entry->d_name + "/comm");
            if (command && *command != fileName.substr(0, kCommandNameLength)) {
                continue;
            }
            if (scan.unreadable++ == 0) {
                scan.firstError = linkError;
            }
            continue;
        }
        std::string imagePath(image, static_cast<std::size_t>(n));
        dropDeletedSuffix(imagePath);
        const std::size_t slash = imagePath.rfind('/');
        const std::string_view name =
            std::string_view(imagePath).substr(slash == std::string::npos ? 0 : slash + 1);
        if (name == fileName) {
            scan.found.push_back(static_cast<pid_t>(pid));
            if (firstOnly) {
                break;
            }
        }
    }
    closedir(dir);
    std::sort(scan.found.begin(), scan.found.end());
    return true;
}

bool plainImageName(const std::string& fileName) {
    return !fileName.empty() && fileName.find('/') == std::string::npos;
}

}  // namespace

ProcessPresence isProcessRunning(const std::string& fileName, const std::string& procRoot) {
    if (!plainImageName(fileName)) {
        return ProcessPresence::NotRunning;
    }
    ImageScan scan;
    if (!scanImageName(fileName, procRoot, true, scan)) {
        return ProcessPresence::Unknown;
    }
    if (!scan.found.empty()) {
        return ProcessPresence::Running;
    }
    if (scan.unreadable > 0) {
        std::fprintf(stderr,
                     "[platform/process] %d process image(s) under %s cannot be read (%s); "
                     "whether %s runs is unknown\n",
                     scan.unreadable, procRoot.c_str(), std::strerror(scan.firstError),
                     fileName.c_str());
        return ProcessPresence::Unknown;
    }
    return ProcessPresence::NotRunning;
}

std::vector<pid_t> findProcessesByImageName(const std::string& fileName,
                                            const std::string& procRoot) {
    ImageScan scan;
    if (!plainImageName(fileName) || !scanImageName(fileName, procRoot, false, scan)) {
        return {};
    }
    return scan.found;
}

}  // namespace platform
