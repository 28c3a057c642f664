#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/process/Process.h"
#include "platform/process/ProcessJob.h"

namespace shell {

// Owns the desktop program's single responder host process (morvane_mdns):
// starts it beside the program with the pipe name as its argument, ties it
// to the program's lifetime (a kill-on-close job plus a death signal, so it
// also ends when the program is killed), waits until its command pipe is
// ready, removes hosts of the same executable left by an earlier run, and
// stops it with "QUIT" and, when allowed, termination. Failures are logged
// through the program log and reported as false.
//
// Threads: StartResponderHost/StopResponderHost on the GUI thread (the
// thread that starts the host must live as long as the host may: the death
// signal follows it); trackedResponderHostPid from any thread. The tracked
// host is guarded by hostMutex_, never held while waiting on a process or
// the pipe.
class ResponderHostControl {
public:
    // `applicationDir`: the folder of the program, where the host lives.
    explicit ResponderHostControl(std::string applicationDir);
    ~ResponderHostControl();
    ResponderHostControl(const ResponderHostControl&) = delete;
    ResponderHostControl& operator=(const ResponderHostControl&) = delete;
    ResponderHostControl(ResponderHostControl&&) = delete;
    ResponderHostControl& operator=(ResponderHostControl&&) = delete;

    // True when a host runs and is tracked (already, or newly started).
    bool StartResponderHost(const std::string& pipeName);
    // True when the tracked host ended within `wait` (or there was none) and
    // no other host of the same executable remains.
    bool StopResponderHost(const std::string& pipeName, std::chrono::milliseconds wait,
                           bool terminate);
    // The tracked host's process id, 0 when none (reaps first).
    uint32_t trackedResponderHostPid();

    // Writes "QUIT\n" to the pipe, waiting up to `wait` while a serving
    // host is busy; true when all 5 bytes were written. False for an empty
    // name, and at once when no host serves the name.
    static bool sendResponderPipeQuit(const std::string& pipeName, std::chrono::milliseconds wait);
    // Polls for the pipe (100 ms probes, 50 ms apart) until `limit`; false at
    // once when the process ends first.
    static bool waitResponderPipeReady(const std::string& pipeName, platform::Process& process,
                                       std::chrono::milliseconds limit);
    // Sends "QUIT" once, then waits for (and with `terminate` kills) every
    // other process of this user running `executablePath`. True when all of
    // them ended or were already gone.
    static bool removeStaleResponderHosts(const std::string& executablePath,
                                          const std::string& pipeName,
                                          std::chrono::milliseconds wait, bool terminate);

    const std::string& executablePath() const { return executablePath_; }

private:
    // Must be called with hostMutex_ held.
    void reapLocked();

    const std::string applicationDir_;
    const std::string executablePath_;

    std::mutex hostMutex_;
    // Guarded by hostMutex_:
    platform::Process process_;
    platform::ProcessJob job_;
    bool hasJob_ = false;
    uint32_t pid_ = 0;
};

}  // namespace shell
