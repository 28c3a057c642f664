#include "platform/process/ProcessImages.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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
        // An image replaced on disk while running reads "<path> (deleted)".
        const std::string deleted = " (deleted)";
        if (imagePath.size() > deleted.size() &&
            imagePath.compare(imagePath.size() - deleted.size(), deleted.size(), deleted) == 0) {
            imagePath.resize(imagePath.size() - deleted.size());
        }
        if (canonicalImagePath(imagePath) == target) {
            result.push_back(static_cast<pid_t>(pid));
        }
    }
    closedir(dir);
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace platform
