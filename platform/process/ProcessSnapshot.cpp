/*
 * Builds a process list by reading the status file under each numeric folder of the process root.
 * snapshotProcesses drives the pass: readSmallFile fills one reused text buffer,
 * parseProcessStatus picks name, parent and real uid out of it, and the pid is added from the
 * folder name, since the parser leaves it at 0. An entry that cannot be read or parsed is dropped
 * without failing the pass.
 */
#include "platform/process/ProcessSnapshot.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// The first decimal number of `text` after leading blanks.
template <typename T>
std::optional<T> leadingNumber(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) {
        ++start;
    }
    T value{};
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    // from_chars skips no blanks itself, hence the loop above, and stops at the first non-digit:
    // "\t1000\t1000" gives 1000. A number too large for T comes back as an error in ec, while "-5"
    // parses and is refused by the sign check.
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end == first || value < 0) {
        return std::nullopt;
    }
    return value;
}

// When the open fails, `text` keeps its former content, and a failed read leaves a partial one, so
// callers use it only after true.
bool readSmallFile(const std::string& path, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[4096];
    text.clear();
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            close(fd);
            return n == 0;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        // Checked after the append, so the text can pass 65536 bytes by up to one buffer.
        if (text.size() > (1u << 16)) {
            close(fd);
            return true;  // every field the snapshot reads comes early
        }
    }
}

}  // namespace

std::optional<ProcessEntry> parseProcessStatus(std::string_view text) {
    ProcessEntry entry;
    bool haveName = false;
    bool haveParent = false;
    bool haveUid = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline must empty the text here: npos + 1 wraps to 0, and the
        // same line would be parsed forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        if (key == "Name" && !haveName) {
            while (!value.empty() && (value.front() == '\t' || value.front() == ' ')) {
                value.remove_prefix(1);
            }
            entry.commandName = std::string(value);
            haveName = true;
        } else if (key == "PPid" && !haveParent) {
            const auto parent = leadingNumber<pid_t>(value);
            if (!parent) {
                return std::nullopt;
            }
            entry.parentPid = *parent;
            haveParent = true;
        } else if (key == "Uid" && !haveUid) {
            // Real, effective, saved and file-system uid; the first is the real one.
            const auto uid = leadingNumber<long long>(value);
            // Read as long long so that the whole uid_t range fits: 4294967294 is accepted, while
            // 99999999999 is refused instead of being cut to a wrong user.
            if (!uid || *uid > static_cast<long long>(static_cast<uid_t>(-1))) {
                return std::nullopt;
            }
            entry.realUid = static_cast<uid_t>(*uid);
            haveUid = true;
        }
    }
    if (!haveName || !haveParent || !haveUid) {
        return std::nullopt;
    }
    return entry;
}

bool snapshotProcesses(std::vector<ProcessEntry>& entries, const std::string& procRoot) {
    entries.clear();
    DIR* dir = opendir(procRoot.c_str());
    if (dir == nullptr) {
        return false;
    }
    std::string text;
    while (dirent* item = readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(item->d_name, &end, 10);
        // Names such as "self" convert to 0, and one like "12ab" stops before its end; both are
        // skipped.
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        if (!readSmallFile(procRoot + "/" + item->d_name + "/status", text)) {
            continue;  // ended meanwhile
        }
        std::optional<ProcessEntry> entry = parseProcessStatus(text);
        if (!entry) {
            continue;
        }
        entry->pid = static_cast<pid_t>(pid);
        entries.push_back(std::move(*entry));
    }
    closedir(dir);
    return true;
}

}  // namespace platform
