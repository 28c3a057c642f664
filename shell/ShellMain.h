#pragma once

namespace shell {

// The whole start-up of the desktop program, from process entry to the end
// of the event loop: single instance (a later launch hands its file paths to
// the running instance and exits), log file, crash dumps, configuration,
// main window, local server, event loop. Returns the process exit code: the
// event loop's result for the primary instance, 0 when a running instance
// took the request, 1 after the time-out warning.
int runOzracast(int argc, char** argv);

}  // namespace shell
