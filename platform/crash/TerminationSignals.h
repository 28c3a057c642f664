#pragma once

namespace platform {

// Turns the polite termination signals (SIGTERM, SIGINT, SIGHUP: session
// end, `kill`, Ctrl+C) into bytes on a pipe, so the program can close the
// same orderly way as when the user quits, instead of dying with its
// settings unsaved.
//
// Threads: install() once from the GUI thread before other threads start;
// the handler only writes the signal number (one byte) to the pipe, which is
// async-signal-safe; the read end is drained on the GUI thread.
class TerminationSignals {
public:
    // Installs the handlers; returns the pipe's non-blocking read end, or -1
    // when the pipe or a handler could not be set up (the signals then keep
    // their default action).
    static int install();
    // Reads one pending signal number from the read end; 0 when none.
    static int takePending(int readFd);
    // Restores the default actions (tests).
    static void uninstall();
};

}  // namespace platform
