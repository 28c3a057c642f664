#pragma once

#include <string>
#include <vector>

#include "launcher/UpdateLauncherArguments.h"

namespace platform {
class MessagePrompt;
}

// The update launcher: takes over from the desktop program once it has
// downloaded an installer.
//
//   1. checks its seven arguments;
//   2. holds the desktop program and every responder host of this user by a
//      validated pidfd, then sets the desktop program's ready event (from
//      here on the desktop program may end);
//   3. waits for them to end (120 s for the program, 15 s per host, 5 s per
//      host that appeared meanwhile), terminating those that overrun;
//   4. waits until the program files are no longer in use (15 s each);
//   5. starts the verified installer and waits for its confirmation,
//      offering Retry or Cancel when that fails.
// Failures from step 3 on restart the old desktop program. Single-threaded;
// no event loop.
namespace launcher {

struct LauncherSettings {
    platform::MessagePrompt* prompt = nullptr;  // never null
    std::string configPath;                     // where the signing key is read
    std::string privateFolder;                  // the logs' folder; may be empty
};

UpdateLauncherExitCode runUpdateLauncher(const std::vector<std::string>& arguments,
                                         const LauncherSettings& settings);

}  // namespace launcher
