#pragma once

#include <cstdint>
#include <string>

namespace platform {
class MessagePrompt;
}

// Telling the user that the update cannot go on, and bringing the old
// desktop program back.
namespace launcher {

inline constexpr char kMessageCaption[] = "Morvane Update";

// The message of the stop failure (OK), with the installer's path.
std::string stopFailureText(const std::string& installerPath);
// The message of a failed installer start (Retry, Cancel), with the
// system's text for the reason.
std::string startFailureText(const std::string& errorText);

// Starts the desktop program at `path` on its own (detached, no arguments,
// its folder as working directory). Logs the outcome; false on failure.
bool restartOldApplication(const std::string& path);

// Shows the stop-failure message and, once it is closed, restarts the old
// program.
void showStopFailureAndRestart(platform::MessagePrompt& prompt, const std::string& mainPath,
                               const std::string& installerPath);

// The system's text for an error code, trimmed; empty when there is none.
std::string systemErrorText(std::uint32_t code);

}  // namespace launcher
