/*
 * Answers the question by identity, not by name: findFileUse stats the file once, then compares
 * its device and inode with what each numeric folder under procRoot shows. mapsFile feeds the maps
 * text line by line through parseMapsLine, and holdsDescriptor stats the entries of the fd folder.
 * The scan stops at the first match, and a process that cannot be read counts as no match.
 */
#include "platform/process/FileUse.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {
namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;  // as the kernel prints it: absolute, links resolved
};

// Cuts the next space-separated field off the front of `text` and leaves the rest there, including
// the space after the field. With "  08:01 42" it returns "08:01" and leaves " 42". An exhausted
// line yields an empty field, which the caller has to reject.
std::string_view nextField(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    const std::size_t end = text.find(' ');
    const std::string_view field = text.substr(0, end);
    // Stays a view into the line, also when nothing is left.
    text = text.substr(end == std::string_view::npos ? text.size() : end);
    return field;
}

// True only when the whole text is one number that fits T, so "12x", an empty field and an
// overflowing value fail. `value` may already be changed on failure: "12x" leaves 12 in it.
template <typename T>
bool parseNumber(std::string_view text, int base, T& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool holdsDescriptor(const std::string& fdFolder, const FileIdentity& target) {
    DIR* dir = opendir(fdFolder.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool found = false;
    while (dirent* item = readdir(dir)) {
        if (item->d_name[0] == '.') {
            continue;
        }
        struct stat st {};
        // Flags 0 make fstatat follow the link, so it describes the open file and not the link. A
        // descriptor closed since readdir makes the call fail and is passed over.
        if (fstatat(dirfd(dir), item->d_name, &st, 0) == 0 && st.st_dev == target.device &&
            st.st_ino == target.inode) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool mapsFile(const std::string& mapsPath, const FileIdentity& target) {
    const int fd = open(mapsPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // major and minor are function-like macros, so the variables can share their names: without a
    // following parenthesis nothing is expanded.
    const unsigned int major = major(target.device);
    const unsigned int minor = minor(target.device);
    std::string pending;
    char buffer[8192];
    bool found = false;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n > 0) {
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        // A read can end in the middle of a line. Only lines closed by a newline are parsed; the
        // erase below keeps the unfinished tail, and the next read completes it.
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos;
             start = end + 1) {
            // The result's path is a view into `pending`, so it has to be used before the erase.
            const std::optional<MappedFile> mapped =
                parseMapsLine(std::string_view(pending).substr(start, end - start));
            if (mapped && ((mapped->deviceMajor == major && mapped->deviceMinor == minor &&
                            mapped->inode == target.inode) ||
                           mapped->path == target.path)) {
                found = true;
                break;
            }
        }
        pending.erase(0, start);
        if (found || n <= 0) {
            break;
        }
    }
    close(fd);
    return found;
}

}  // namespace

// For "7f00-7f10 r-xp 00000000 08:01 1234   /usr/lib/a b.so" this gives major 8, minor 1, inode
// 1234 and the path "/usr/lib/a b.so". The returned path points into `line` and is valid only as
// long as that text.
std::optional<MappedFile> parseMapsLine(std::string_view line) {
    // address perms offset major:minor inode [path]
    std::string_view rest = line;
    const std::string_view address = nextField(rest);
    const std::string_view perms = nextField(rest);
    const std::string_view offset = nextField(rest);
    const std::string_view device = nextField(rest);
    const std::string_view inode = nextField(rest);
    if (address.find('-') == std::string_view::npos || perms.size() != 4 || offset.empty()) {
        return std::nullopt;
    }
    const std::size_t colon = device.find(':');
    MappedFile mapped;
    // The npos test must come first: the later operands cut the text at `colon`. Device numbers
    // are read as hexadecimal, the inode as decimal.
    if (colon == std::string_view::npos ||
        !parseNumber(device.substr(0, colon), 16, mapped.deviceMajor) ||
        !parseNumber(device.substr(colon + 1), 16, mapped.deviceMinor) ||
        !parseNumber(inode, 10, mapped.inode)) {
        return std::nullopt;
    }
    // The path is everything after the padding and not one more field, as file names may contain
    // spaces.
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
    mapped.path = rest;
    return mapped;
}

FileUseResult findFileUse(const std::string& path, const std::string& procRoot) {
    FileUseResult result;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        result.systemError = errno;
        // Any other errno, such as EACCES, says nothing about whether the file exists, hence
        // Unknown.
        result.use = errno == ENOENT || errno == ENOTDIR ? FileUse::Missing : FileUse::Unknown;
        return result;
    }
    FileIdentity target;
    target.device = st.st_dev;
    target.inode = st.st_ino;
    // With a null buffer realpath allocates the result, which must go back through free.
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        target.path = resolved;
        std::free(resolved);
    }
    DIR* dir = opendir(procRoot.c_str());
    if (dir == nullptr) {
        result.systemError = errno;
        return result;
    }
    // Set only once the process list is open; until here a failure returns the default, Unknown.
    result.use = FileUse::NotInUse;
    while (dirent* item = readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(item->d_name, &end, 10);
        // Keeps only names that are entirely a positive number: "self" parses as 0 and "12a" stops
        // at the "a".
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        const std::string base = procRoot + "/" + item->d_name;
        if (mapsFile(base + "/maps", target) || holdsDescriptor(base + "/fd", target)) {
            result.use = FileUse::InUse;
            result.user = static_cast<pid_t>(pid);
            break;
        }
    }
    closedir(dir);
    return result;
}

}  // namespace platform
