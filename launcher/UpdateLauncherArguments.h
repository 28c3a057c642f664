#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace launcher {

// The launcher's result, its process exit code (a shell sees it modulo 256:
// -1 is 255, -11 is 245).
enum class UpdateLauncherExitCode : int {
    InstallerStarted = 0,
    BadArguments = -1,  // wrong number of arguments or wrong protocol
    BadProcessId = -2,
    BadPath = -3,             // a path argument is missing or invalid
    MainProcessInvalid = -4,  // also when the desktop program has already ended
    TrackedHostInvalid = -5,
    HostScanFailed = -6,
    ReadyEventOpenFailed = -7,
    ReadyEventSetFailed = -8,
    OldProcessesRunning = -9,  // the old program was restarted
    OldFilesLocked = -10,      // the old program was restarted
    InstallerCancelled = -11,  // the old program was restarted
};

inline constexpr char kProtocolArgument[] = "--protocol=2";
inline constexpr std::size_t kArgumentCount = 7;

// The seven arguments the desktop program passes, in this order.
struct UpdateLauncherArguments {
    std::uint32_t mainPid = 0;           // 1 .. 4294967295
    std::uint32_t responderHostPid = 0;  // 0: the desktop program runs no host
    std::string readyEventName;          // opened and set, never created
    std::string installerPath;
    std::string mainProgramPath;
    std::string responderHostPath;
};

struct ParsedArguments {
    std::optional<UpdateLauncherArguments> arguments;
    UpdateLauncherExitCode failure = UpdateLauncherExitCode::InstallerStarted;
    const char* logLine = "";  // the log line of a failure
};

// Checks count, protocol and the two process ids (decimal digits only).
// Outside input; pure.
ParsedArguments parseUpdateLauncherArguments(const std::vector<std::string>& arguments);

// The path checks: an installer file of at least 1 byte, and the two
// executables exist as files (links followed). Reads the file system.
bool updateLauncherPathsValid(const UpdateLauncherArguments& arguments);

}  // namespace launcher
