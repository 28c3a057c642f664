#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/signature/SigningKey.h"

namespace platform {
class DesktopWindows;
}

// Starting the downloaded installer and making sure it came up: it either
// sets the named event it is handed on its command line or shows a visible
// window (its own or a child's) within 30 seconds; otherwise it is ended
// with every process it started.
//
// Only an installer whose detached signature ("<installer>.sig") verifies
// against the configured key is started, and what starts is the verified
// copy of its bytes (platform::VerifiedFile), never the path again.
namespace launcher {

inline constexpr char kSetupLogFile[] = "MorvaneUpdateSetup.log";

struct InstallerLaunchSettings {
    // The key installers must be signed with; none: no installer verifies.
    std::optional<platform::SigningPublicKey> signingKey;
    // The installer's log file, passed as "/LOG="; empty: no log switch.
    std::string setupLogPath;
    // Processes whose parent is this one count as the installer's too: the
    // launcher adopts the orphans of the installer's processes (it is their
    // subreaper), which keeps them in the tree as their creator's would be.
    pid_t adoptingParent = 0;
};

// The installer's arguments: "/LOG=<path>" (when a log path is set),
// "/LOGCLOSEAPPLICATIONS", "/NORESTARTAPPLICATIONS" and
// "/TESKARREADYEVENT=<event name>", each one argument.
std::vector<std::string> installerArguments(const std::string& setupLogPath,
                                            const std::string& readyEventName);

// One start attempt. True when the installer started and confirmed;
// otherwise `errorCode` is the reason (a trust code for an installer that
// does not verify, the system's code for a failed start, 1460 after the
// time-out, 31 when waiting on the event failed).
bool launchInstaller(const std::string& installerPath, const InstallerLaunchSettings& settings,
                     std::uint32_t& errorCode);

// `pid` and every process descended from it (and, with `adoptingParent`,
// from that process), in the order found; empty for pid 0.
std::vector<pid_t> installerProcessTree(pid_t pid, pid_t adoptingParent = 0);

// The first visible top-level window, topmost first, owned by a process of
// installerProcessTree(pid). False without a display.
bool findVisibleInstallerWindow(platform::DesktopWindows* windows, pid_t pid, pid_t adoptingParent,
                                std::string& title, pid_t& windowPid);

}  // namespace launcher
