#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

// Whether a file is in use by a running process: open through a descriptor,
// or mapped (the program a process runs, a library it has loaded). Linux
// has no exclusive opens, so "can the file be replaced safely" is answered
// by looking at every process's descriptors and mappings under /proc.
// Processes whose folders cannot be read (other users, unless this process
// is privileged) are not seen.
// Threads: no shared state; callable from any thread.
namespace platform {

enum class FileUse {
    NotInUse = 1,
    InUse,
    Missing,  // the file does not exist
    Unknown,  // the file or the process list cannot be read
};

struct FileUseResult {
    FileUse use = FileUse::Unknown;
    pid_t user = 0;       // a process that uses it (InUse)
    int systemError = 0;  // errno behind Missing and Unknown
};

// One pass over the processes under `procRoot` ("/proc"; tests give their
// own), excluding none (the calling process counts too).
FileUseResult findFileUse(const std::string& path, const std::string& procRoot = "/proc");

// One line of /proc/<pid>/maps: the device and inode of the mapped file and
// its path (empty for anonymous mappings; " (deleted)" kept). Nothing for a
// malformed line. Pure.
struct MappedFile {
    unsigned int deviceMajor = 0;
    unsigned int deviceMinor = 0;
    unsigned long long inode = 0;
    std::string_view path;
};
std::optional<MappedFile> parseMapsLine(std::string_view line);

}  // namespace platform
