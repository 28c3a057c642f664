#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// One pass over the system's process list: who runs, under which parent and
// which user, with which command name. Images (executable paths) are read
// per process on demand, see ProcessImages.h.
// Threads: no shared state; callable from any thread.
namespace platform {

struct ProcessEntry {
    pid_t pid = 0;
    pid_t parentPid = 0;  // 0 for the first process and kernel roots
    uid_t realUid = 0;
    std::string commandName;  // the kernel's name: the image file name cut to 15 bytes
};

// The fields of a /proc/<pid>/status text the snapshot uses; nothing when
// "Name:", "PPid:" or "Uid:" is missing or malformed. Pure.
std::optional<ProcessEntry> parseProcessStatus(std::string_view text);

// Every process that can be seen under `procRoot` ("/proc"; tests give
// their own), in the order the folder lists them. A process that ends
// during the pass is left out. False, with errno set, when the list itself
// cannot be read.
bool snapshotProcesses(std::vector<ProcessEntry>& entries, const std::string& procRoot = "/proc");

}  // namespace platform
