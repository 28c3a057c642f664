/*
 * Starts an installer from its verified bytes and stays with it until it has confirmed or its
 * process tree has been ended. launchInstaller() verifies the file, creates the event, spawns the
 * process with the event's name on its command line, and then polls the event and the window list
 * in turn. The window search and the clean-up both rest on installerProcessTree(), so the same
 * rule of descent decides whose window counts and which processes are ended. Failures are reported
 * as Windows error numbers, translated from errno where the system supplied one.
 */
#include "launcher/InstallerLaunch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include "launcher/LauncherLog.h"
#include "platform/base/Win32Error.h"
#include "platform/process/Process.h"
#include "platform/process/ProcessSnapshot.h"
#include "platform/signature/VerifiedFile.h"
#include "platform/sync/NamedEvent.h"
#include "platform/window/DesktopWindows.h"

namespace launcher {
namespace {

using namespace std::chrono_literals;
namespace win32 = platform::win32;

constexpr auto kConfirmationTime = 30000ms;
constexpr auto kPollStep = 100ms;
constexpr auto kTerminationWait = 3000ms;
// Marks a failed event wait in the log and in the choice of the final error code; the caller is
// never given this value itself.
constexpr std::uint32_t kWaitFailedResult = 0xFFFFFFFFu;

// Milliseconds since the system started, like the desktop program's tick count.
std::uint64_t tickCount() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Whole milliseconds, the rest cut off: 12 s and 345678901 ns give 12345.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

// Does nothing for an invalid handle, which covers a process that ended after the snapshot, and
// sends no signal to one that has already exited. The second wait is limited, so one stuck process
// delays the clean-up by three seconds at most.
void terminateAndWait(platform::Process& process) {
    if (process.valid() && process.wait(0ms) != platform::ProcessWaitResult::Exited) {
        process.terminate();
        process.wait(kTerminationWait);
    }
}

// Ends an installer that did not confirm together with every process it
// started, newest first, then the installer itself.
void endInstallerTree(platform::Process& installer, pid_t adoptingParent) {
    // The tree is read once, before anything is ended, because ending a parent gives its children
    // a new parent and would break the chain of descent.
    const std::vector<pid_t> tree = installerProcessTree(installer.pid(), adoptingParent);
    // A process enters the list only after its parent, so walking it backwards ends children
    // before the parents that might react to their loss.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        // Left for the end, where the handle held since the spawn is used instead of one opened
        // anew by id.
        if (*it == installer.pid()) {
            continue;
        }
        platform::Process member = platform::Process::open(*it);
        terminateAndWait(member);
    }
    terminateAndWait(installer);
}

}  // namespace

std::vector<std::string> installerArguments(const std::string& setupLogPath,
                                            const std::string& readyEventName) {
    std::vector<std::string> arguments;
    if (!setupLogPath.empty()) {
        arguments.push_back("/LOG=" + setupLogPath);
    }
    arguments.push_back("/LOGCLOSEAPPLICATIONS");
    arguments.push_back("/NORESTARTAPPLICATIONS");
    arguments.push_back("/TESKARREADYEVENT=" + readyEventName);
    return arguments;
}

// Grows the tree from one snapshot until a whole pass adds nothing, so the result does not depend
// on the order in which the snapshot lists processes.
std::vector<pid_t> installerProcessTree(pid_t pid, pid_t adoptingParent) {
    std::vector<pid_t> tree;
    if (pid == 0) {
        return tree;
    }
    // Added without a look at the snapshot, so callers still get the installer itself when the
    // process list cannot be read.
    tree.push_back(pid);
    std::vector<platform::ProcessEntry> entries;
    if (!platform::snapshotProcesses(entries)) {
        launcherLog("Cannot inspect installer process tree, error=" +
                    std::to_string(win32::fromErrno(errno)));
        return tree;
    }
    const auto inTree = [&tree](pid_t candidate) {
        return std::find(tree.begin(), tree.end(), candidate) != tree.end();
    };
    // One pass is not enough when a child is listed before its parent. With pid 100 and the
    // entries 102 (parent 101) and 101 (parent 100), the first pass adds 101, the second 102, and
    // the third adds nothing and ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (const platform::ProcessEntry& entry : entries) {
            // The adopting parent must stay out, or the launcher would end itself in
            // endInstallerTree(). Skipping ids already present prevents duplicates and lets the
            // loop finish.
            if (entry.pid == 0 || entry.pid == adoptingParent || inTree(entry.pid)) {
                continue;
            }
            // Zero means that no parent was given; without that test, the system's root processes,
            // whose parent id is 0, would match.
            if (inTree(entry.parentPid) ||
                (adoptingParent != 0 && entry.parentPid == adoptingParent)) {
                tree.push_back(entry.pid);
                grew = true;
            }
        }
    }
    return tree;
}

// `title` and `windowPid` are written only when the result is true.
bool findVisibleInstallerWindow(platform::DesktopWindows* windows, pid_t pid, pid_t adoptingParent,
                                std::string& title, pid_t& windowPid) {
    if (windows == nullptr) {
        return false;
    }
    const std::vector<platform::DesktopWindow> visible = windows->visibleTopLevelWindows();
    if (visible.empty()) {
        return false;
    }
    // Built anew on each call, so that children started since the last poll count too; with no
    // visible window the process list is not read at all.
    const std::vector<pid_t> tree = installerProcessTree(pid, adoptingParent);
    for (const platform::DesktopWindow& window : visible) {
        if (window.pid != 0 && std::find(tree.begin(), tree.end(), window.pid) != tree.end()) {
            title = window.title;
            windowPid = window.pid;
            return true;
        }
    }
    return false;
}

// Every return sets `errorCode`, with kSuccess going only with true. The call blocks until the
// installer confirms or the attempt has failed and been cleaned up.
bool launchInstaller(const std::string& installerPath, const InstallerLaunchSettings& settings,
                     std::uint32_t& errorCode) {
    // Stays in scope until the function returns, so the file is still held when the spawn below
    // uses its descriptor.
    platform::VerifiedFile::Result verified =
        platform::VerifiedFile::load(installerPath, settings.signingKey);
    if (!verified.file) {
        errorCode = platform::VerifiedFile::trustCode(verified.error, verified.systemError);
        launcherLog(std::string("Installer signature check failed: ") +
                    platform::VerifiedFile::errorName(verified.error));
        return false;
    }

    // Process id and tick count together keep the name apart from those of other launchers and of
    // earlier attempts, whose event could otherwise confirm this installer.
    const std::string eventName = "Local\\MorvaneInstallerReady_" + std::to_string(getpid()) + "_" +
                                  std::to_string(tickCount());
    platform::NamedEvent::OpenResult created =
        platform::NamedEvent::createOrOpen(eventName, true, false);
    if (!created.event) {
        // A failure without a code of its own still gets a non-zero one, here and after the spawn.
        errorCode = created.error != 0 ? created.error : win32::kGenFailure;
        return false;
    }
    std::unique_ptr<platform::NamedEvent> readyEvent = std::move(created.event);

    platform::SpawnOptions options;
    options.program = installerPath;
    options.arguments = installerArguments(settings.setupLogPath, eventName);
    options.workingDirectory = std::filesystem::path(installerPath).parent_path().string();
    options.detached = true;
    options.executableFd = verified.file->fd();
    int spawnError = 0;
    platform::Process installer = platform::Process::spawn(options, nullptr, &spawnError);
    if (!installer.valid()) {
        errorCode = spawnError != 0 ? win32::fromErrno(spawnError) : win32::kInvalidHandle;
        return false;
    }
    if (installer.pid() <= 0) {
        errorCode = win32::kInvalidData;
        return false;
    }

    // May be null: findVisibleInstallerWindow() then returns false and only the event can confirm.
    std::unique_ptr<platform::DesktopWindows> windows = platform::DesktopWindows::connect();
    const auto start = std::chrono::steady_clock::now();
    std::uint32_t lastResult = win32::kWaitTimeout;
    for (;;) {
        // This is the one place where a set event is acted on. The pause at the end of the loop
        // ignores its own result, so the event has to stay set after a successful wait.
        const platform::WaitResult state = readyEvent->wait(0);
        if (state == platform::WaitResult::Signaled) {
            launcherLog("Installer confirmed by Inno Setup ready event");
            errorCode = win32::kSuccess;
            return true;
        }
        if (state == platform::WaitResult::Failed) {
            launcherLog("Installer ready event wait failed, error=" +
                        std::to_string(win32::kGenFailure));
            lastResult = kWaitFailedResult;
            break;
        }
        std::string title;
        pid_t windowPid = 0;
        if (findVisibleInstallerWindow(windows.get(), installer.pid(), settings.adoptingParent,
                                       title, windowPid)) {
            launcherLog("Installer confirmed by visible window, pid=" + std::to_string(windowPid) +
                        ", title=" + title);
            errorCode = win32::kSuccess;
            return true;
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Stops when another pause would pass the limit: at 29900 ms there is one more round, at
        // 29950 ms there is none.
        if (elapsed + kPollStep > kConfirmationTime) {
            break;
        }
        // The wait is the poll's pause; a set event ends it early.
        readyEvent->wait(static_cast<int>(kPollStep.count()));
    }
    readyEvent.reset();

    launcherLog("Installer process produced neither a visible window nor a ready event, result=" +
                std::to_string(lastResult));
    endInstallerTree(installer, settings.adoptingParent);
    errorCode = lastResult == kWaitFailedResult ? win32::kGenFailure : win32::kTimeout;
    return false;
}

}  // namespace launcher
