#pragma once

#include <string>

namespace launcher {

inline constexpr char kLauncherLogFile[] = "MorvaneUpdateLauncher.log";

// Where launcherLog() appends: "<folder>/MorvaneUpdateLauncher.log", the
// folder being this user's private temporary folder
// (platform::privateTemporaryFolder). An empty folder (none could be made
// private) leaves only the diagnostic output. Set once at start-up.
void setLauncherLogFolder(const std::string& folder);

// Appends "<local time, ISO 8601 with milliseconds> <message>" as one line
// to the log file (opened for each line without following links, created
// with mode 0600, closed again) and writes the message to standard error,
// also when the file cannot be written. Single-threaded use.
void launcherLog(const std::string& message);

}  // namespace launcher
