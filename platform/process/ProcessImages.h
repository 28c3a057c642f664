#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

// The comparison form of an executable path: absolute, with "." and ".."
// and symbolic links resolved when the file exists, lexically cleaned
// otherwise. Linux paths are case-sensitive, so no case folding.
std::string canonicalImagePath(const std::string& path);

// The comparison form (canonicalImagePath) of the executable image process
// `pid` runs, read from <procRoot>/<pid>/exe; empty, with `systemError` set
// to the errno, when it cannot be read (ENOENT: the process has ended or
// has no image; EACCES: another user's process).
std::string processImagePath(pid_t pid, int* systemError = nullptr,
                             const std::string& procRoot = "/proc");

// The ids of the processes of this user (same real uid) other than the
// calling process whose executable image is `executablePath`, in ascending
// id order. Processes of other users are never listed.
std::vector<pid_t> listSameImageProcesses(const std::string& executablePath);

// Answer of isProcessRunning.
enum class ProcessPresence {
    NotRunning,
    Running,
    // The process list could not be read, or some process's image could not
    // be read and none of the readable ones matched: the caller cannot tell.
    Unknown,
};

// Whether a process of any user runs the executable file `fileName` (the bare
// file name of its image, e.g. "installer_x64.exe": no folder; compared
// exactly, letter case included). The image name is the last component of
// /proc/<pid>/exe, so a renamed copy of a program is found under its new
// name. Processes whose image has gone (kernel threads, exited) are skipped;
// one whose image link cannot be read is judged by its command name (the
// image name cut to 15 bytes): a different one rules it out, an equal or
// unreadable one makes a no-match answer Unknown, logged once per call to
// stderr. An empty name or one holding '/'
// is never running. `procRoot` is the process-list folder ("/proc"; tests
// give their own). One pass over the list; stops at the first match.
// Threads: no shared state, callable from any thread.
ProcessPresence isProcessRunning(const std::string& fileName,
                                 const std::string& procRoot = "/proc");

// The ids of the processes, of any user, whose image is the executable file
// `fileName` by the rules of isProcessRunning, in ascending order; processes
// whose image cannot be read are not listed. Empty for an empty name, one
// holding '/', or a process list that cannot be read.
std::vector<pid_t> findProcessesByImageName(const std::string& fileName,
                                            const std::string& procRoot = "/proc");

}  // namespace platform
