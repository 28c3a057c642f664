#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/process/Process.h"

// The processes the launcher waits for: identified by the canonical path of
// the executable they must run, held by a pidfd from their validation on, so
// that a recycled process id never makes the launcher wait for or end
// another program. "Same session" is "same user" here: processes of other
// users are never touched.
namespace launcher {

inline constexpr char kMainProcessLabel[] = "main process";
inline constexpr char kTrackedHostLabel[] = "tracked mDNS responder";
inline constexpr char kHostLabel[] = "mDNS responder";
inline constexpr char kLateHostLabel[] = "late mDNS responder";

// One watched process.
struct LauncherProcessRecord {
    std::uint32_t pid = 0;
    // Open while the process is watched; not valid when it had already ended
    // or failed the check.
    platform::Process handle;
    std::string label;          // the role in log lines
    std::string canonicalPath;  // canonicalExecutablePath of the expected executable
    bool validated = false;     // the expected executable, or already ended
};

// Absolute, cleaned, links resolved when the file exists. Linux paths are
// case-sensitive and compared exactly.
std::string canonicalExecutablePath(const std::string& path);

// The canonical image path of the process, empty when it cannot be read.
std::string processImagePath(const platform::Process& process);

// Opens `pid` and checks that it runs `expectedPath`. A pid of 0 gives a
// validated record without a handle; so does a process that has ended.
LauncherProcessRecord openValidatedProcess(std::uint32_t pid, const std::string& label,
                                           const std::string& expectedPath);

// Appends every other process of this user that runs `hostPath` (and is not
// yet in `records`) as a validated record. False when a process that runs
// it fails validation, when a process named like it cannot be inspected, or
// when the process list cannot be read; the scan goes on to the end anyway.
// `procRoot`: the process-list folder ("/proc"; tests give their own).
bool scanSameImageHosts(const std::string& hostPath, const std::string& label,
                        std::vector<LauncherProcessRecord>& records,
                        const std::string& procRoot = "/proc");

// Waits for the process to end; when it overruns `timeout` it is terminated
// (SIGKILL: Linux has no chosen exit code for a killed process) and counts
// as stopped when it is gone within 5000 ms. A record that is not validated
// gives false, one without a handle true.
bool waitForValidatedProcess(LauncherProcessRecord& record, std::chrono::milliseconds timeout);

// True once no process has `path` open or mapped (a missing file counts as
// unlocked), checked every 100 ms up to and including `timeout`.
bool waitUntilFileUnlocked(const std::string& path, std::chrono::milliseconds timeout);

}  // namespace launcher
