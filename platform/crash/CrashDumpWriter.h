#pragma once

#include <string>

namespace platform {

// Writes a crash dump when the process dies of a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), then lets the signal end the
// process as it would have without the handler.
//
// The dump goes to <folder>/crash_yyyyMMdd_hhmmss.dmp (local time of the
// crash; an existing file of that name is replaced). It is a text file:
// signal, code, fault address, process and thread ids, the CPU registers of
// the faulting thread, a stack trace of the faulting thread and the memory map
// of the process (/proc/self/maps).
//
// Threads: install() and uninstall() from any one thread, before or after the
// other threads run; the handler runs on the faulting thread, on an alternate
// stack, so a stack overflow is caught too. Other threads keep running while
// the dump is written. Only async-signal-safe calls are made in the handler:
// the local-time offset is taken at install() (and again at every install()).
// install() also holds two descriptors back for the handler, so a process
// that dies for lack of descriptors still writes its dump.
class CrashDumpWriter {
public:
    enum class InstallResult { Installed = 1, FolderTooLong, AltStackFailed, SignalFailed };

    // Folder without trailing slash; it is created (with missing parents)
    // only when a crash happens. One writer per process: a second install()
    // replaces the folder.
    static InstallResult install(const std::string& folder);
    // Restores the previous handlers (tests).
    static void uninstall();

    // The file name for a broken-down local time, "crash_yyyyMMdd_hhmmss.dmp".
    static std::string fileNameFor(int year, int month, int day, int hour, int minute, int second);
};

}  // namespace platform
