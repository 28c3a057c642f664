/*
 * Finds processes by id or by executable image, waits for them to exit or ends them, and waits
 * until a file is no longer in use. Records are made by openValidatedProcess(), which
 * scanSameImageHosts() also uses for each match, and are then consumed by
 * waitForValidatedProcess(). Two fields carry the outcome between them: validated with a handle is
 * a process to wait for, validated without one needs no waiting, and a record that is not
 * validated is neither waited for nor terminated.
 */
#include "launcher/LauncherProcesses.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "launcher/LauncherLog.h"
#include "platform/base/Win32Error.h"
#include "platform/process/FileUse.h"
#include "platform/process/ProcessImages.h"
#include "platform/process/ProcessSnapshot.h"

namespace launcher {
namespace {

using namespace std::chrono_literals;
namespace win32 = platform::win32;

// Comes on top of the caller's time-out, so waitForValidatedProcess() can block for the two
// together.
constexpr auto kForcedExitWait = 5000ms;
constexpr auto kFilePollStep = 100ms;
// Results of a failed wait, as the log reports them.
constexpr std::uint32_t kWaitTimeoutResult = win32::kWaitTimeout;
constexpr std::uint32_t kWaitFailedResult = 0xFFFFFFFFu;
// The kernel keeps at most this many bytes of a command name.
constexpr std::size_t kCommandNameLength = 15;

std::string fileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Validated with no handle: the process had already ended.
LauncherProcessRecord alreadyExited(LauncherProcessRecord record) {
    launcherLog(record.label + " already exited, pid=" + std::to_string(record.pid));
    // With no handle, waitForValidatedProcess() reports success at once.
    record.handle = platform::Process();
    record.validated = true;
    return record;
}

}  // namespace

// Expected paths pass through here before they are compared with a process's image path, since
// that comparison is an exact match of strings.
std::string canonicalExecutablePath(const std::string& path) {
    return platform::canonicalImagePath(path);
}

std::string processImagePath(const platform::Process& process) {
    return process.valid() ? platform::processImagePath(process.pid()) : std::string();
}

// Ties an id to a process only if its image is the expected one. The handle is moved into the
// record as the last step, so a refused record never carries one that could be used to terminate a
// stranger.
LauncherProcessRecord openValidatedProcess(std::uint32_t pid, const std::string& label,
                                           const std::string& expectedPath) {
    LauncherProcessRecord record;
    record.pid = pid;
    record.label = label;
    record.canonicalPath = canonicalExecutablePath(expectedPath);
    record.validated = true;
    // Id 0 stands for no process: the record is valid and has nothing to wait for.
    if (pid == 0) {
        return record;
    }
    int openError = ESRCH;  // ids beyond the kernel's range name no process
    platform::Process process;
    // A larger value would not fit pid_t. 3000000000, for example, is not opened, keeps ESRCH from
    // above and is reported as already exited.
    if (pid <= static_cast<std::uint32_t>(INT_MAX)) {
        process = platform::Process::open(static_cast<pid_t>(pid), nullptr, &openError);
    }
    if (!process.valid()) {
        // Only "no such process" proves that it is gone. After any other error, such as a missing
        // permission, it may still be running, so the record is refused.
        if (openError == ESRCH) {
            return alreadyExited(std::move(record));
        }
        launcherLog("OpenProcess failed for " + label + ", pid=" + std::to_string(pid) +
                    ", error=" + std::to_string(win32::fromErrno(openError)));
        record.validated = false;
        return record;
    }
    const std::string actual = processImagePath(process);
    // Read while the pidfd's process still runs, the image is that process's
    // own: its id cannot have been given to another meanwhile. One that has
    // ended by now (also a zombie, which has no image) had already exited.
    if (process.hasExited()) {
        return alreadyExited(std::move(record));
    }
    // An image that could not be read is a mismatch too, even if the expected path also came out
    // empty.
    if (actual.empty() || actual != record.canonicalPath) {
        launcherLog("Process identity mismatch for " + label + ", pid=" + std::to_string(pid) +
                    ", expected=" + record.canonicalPath + ", actual=" + actual);
        record.validated = false;
        return record;
    }
    launcherLog("Opened " + label + " process, pid=" + std::to_string(pid) + ", path=" + actual);
    record.handle = std::move(process);
    return record;
}

// Appends a record for each further running process of this user with the host's image. False
// means that some process could not be checked; the scan still goes on to the end, so `records`
// then holds the matches that could be.
bool scanSameImageHosts(const std::string& hostPath, const std::string& label,
                        std::vector<LauncherProcessRecord>& records, const std::string& procRoot) {
    std::vector<platform::ProcessEntry> entries;
    if (!platform::snapshotProcesses(entries, procRoot)) {
        launcherLog("CreateToolhelp32Snapshot failed, error=" +
                    std::to_string(win32::fromErrno(errno)));
        return false;
    }
    const std::string hostImage = canonicalExecutablePath(hostPath);
    // Cut to the kernel's limit so that long names can match: "desktop-launcher" becomes
    // "desktop-launche".
    const std::string hostCommand = fileNameOf(hostImage).substr(0, kCommandNameLength);
    const pid_t self = getpid();
    const uid_t user = getuid();
    bool result = true;
    for (const platform::ProcessEntry& entry : entries) {
        const bool known =
            std::any_of(records.begin(), records.end(), [&](const LauncherProcessRecord& r) {
                return r.pid == static_cast<std::uint32_t>(entry.pid);
            });
        // Leaves out the launcher itself, processes of other users and those already in `records`,
        // which would otherwise be waited for twice.
        if (entry.pid <= 0 || entry.pid == self || known || entry.realUid != user) {
            continue;
        }
        int imageError = 0;
        const std::string image = platform::processImagePath(entry.pid, &imageError, procRoot);
        if (!image.empty()) {
            if (image != hostImage) {
                continue;
            }
            // The snapshot may be out of date, so the id is opened and checked again. A process
            // that has ended meanwhile comes back validated without a handle and is not added.
            LauncherProcessRecord record =
                openValidatedProcess(static_cast<std::uint32_t>(entry.pid), label, hostPath);
            if (!record.validated) {
                result = false;
            } else if (record.handle.valid()) {
                records.push_back(std::move(record));
            }
            continue;
        }
        // Ended meanwhile, or a kernel thread (no image at all).
        if (imageError == ENOENT || imageError == ESRCH) {
            continue;
        }
        // The image is unreadable for another reason, so the command name is the only clue left. A
        // process with a different name is ignored; one with the same name may be a host, so the
        // scan must not report success.
        if (entry.commandName == hostCommand) {
            launcherLog("Cannot validate same-name process, pid=" + std::to_string(entry.pid) +
                        ", error=" + std::to_string(win32::fromErrno(imageError)));
            result = false;
        }
    }
    return result;
}

// True means that the process is gone or that there was none; false means that it may still be
// running. A process that outlasts `timeout` is terminated.
bool waitForValidatedProcess(LauncherProcessRecord& record, std::chrono::milliseconds timeout) {
    if (!record.validated) {
        return false;
    }
    if (!record.handle.valid()) {
        return true;
    }
    const platform::ProcessWaitResult waited = record.handle.wait(timeout);
    if (waited == platform::ProcessWaitResult::Exited) {
        launcherLog(record.label + " exited normally, pid=" + std::to_string(record.pid));
        return true;
    }
    if (waited == platform::ProcessWaitResult::Failed) {
        // Saved first, because building the message may change errno.
        const int error = errno;
        launcherLog("Wait failed for " + record.label + ", pid=" + std::to_string(record.pid) +
                    ", result=" + std::to_string(kWaitFailedResult) +
                    ", error=" + std::to_string(win32::fromErrno(error)));
        return false;
    }
    launcherLog(record.label + " timeout; terminating validated pid=" + std::to_string(record.pid));
    // Goes through the handle held since validation, so an id reused in the meantime cannot direct
    // this at another process.
    if (!record.handle.terminate()) {
        launcherLog("TerminateProcess failed for " + record.label +
                    ", error=" + std::to_string(win32::fromErrno(errno)));
        return false;
    }
    // A successful terminate() only means that the request was made; the exit itself has to be
    // awaited.
    const platform::ProcessWaitResult forced = record.handle.wait(kForcedExitWait);
    if (forced != platform::ProcessWaitResult::Exited) {
        launcherLog("Forced exit wait failed for " + record.label + ", result=" +
                    std::to_string(forced == platform::ProcessWaitResult::Timeout
                                       ? kWaitTimeoutResult
                                       : kWaitFailedResult));
        return false;
    }
    launcherLog(record.label + " terminated after timeout");
    return true;
}

// Polls until no use of the file is found, and checks at least once even with a zero time-out.
bool waitUntilFileUnlocked(const std::string& path, std::chrono::milliseconds timeout) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return true;
    }
    const auto start = std::chrono::steady_clock::now();
    std::uint32_t lastError = win32::kSharingViolation;
    for (;;) {
        const platform::FileUseResult use = platform::findFileUse(path);
        // A file removed during the wait is as good as a free one.
        if (use.use == platform::FileUse::NotInUse || use.use == platform::FileUse::Missing) {
            return true;
        }
        // A check that fails is retried like a file in use; only the logged code differs.
        lastError = use.use == platform::FileUse::InUse ? win32::kSharingViolation
                                                        : win32::fromErrno(use.systemError);
        // Gives up when another pause would pass the limit: with 250 ms the checks fall at about
        // 0, 100 and 200 ms.
        if (std::chrono::steady_clock::now() - start + kFilePollStep > timeout) {
            break;
        }
        std::this_thread::sleep_for(kFilePollStep);
    }
    launcherLog("File remained locked: " + path + ", error=" + std::to_string(lastError));
    return false;
}

}  // namespace launcher
