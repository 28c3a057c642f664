#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// A private PipeWire session for one test: `pipewire`, then `wireplumber`
// under a session bus of its own (`dbus-run-session`; it quits without
// one), then `pipewire-pulse`, all in a new runtime folder. While the
// session runs, this process's XDG_RUNTIME_DIR, PIPEWIRE_RUNTIME_DIR and
// PULSE_RUNTIME_PATH point at it (so clients started by the test find it);
// the destructor stops the three, restores the environment and removes the
// folder.
//
// Threads: the test's thread.
namespace platform::testing {

class PipeWireSession {
public:
    PipeWireSession();
    ~PipeWireSession();
    PipeWireSession(const PipeWireSession&) = delete;
    PipeWireSession& operator=(const PipeWireSession&) = delete;

    // Starts the three and waits until the session manager and the sound
    // server answer; false (with why()) when they did not come up.
    bool start();
    // Stops the three (the daemon first, as a crash would) and starts them
    // again in the same folder.
    bool restart();
    void stop();
    const std::string& why() const { return why_; }
    const std::string& runtimeFolder() const { return folder_; }

    // Runs a client command line (sh -c) in the session; its standard
    // output, empty when it failed to run.
    static std::string run(const std::string& commandLine, int* exitCode = nullptr);
    // Runs `commandLine` until its output contains `text`, at most
    // `timeoutMs`; true when it did.
    static bool waitForOutput(const std::string& commandLine, const std::string& text,
                              int timeoutMs);

private:
    pid_t spawn(const std::vector<std::string>& argv);
    bool waitForSocket(const std::string& path, int timeoutMs);

    std::string folder_;
    std::string why_;
    std::vector<pid_t> children_;
    std::vector<std::pair<std::string, std::string>> savedEnvironment_;
};

}  // namespace platform::testing
