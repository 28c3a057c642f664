#pragma once

// Test harness: network namespaces made by the test (removed again by the
// destructor), the responder host run inside one, and sockets made inside a
// namespace. Multicast never leaves the namespaces a test created.
#include <chrono>
#include <string>
#include <vector>

#include "platform/process/Process.h"

namespace mdnstest {

// Runs a shell command; true when it exited with 0. Output goes to the test log.
bool run(const std::string& command);

// A private runtime folder for pipes and instance locks, set as
// XDG_RUNTIME_DIR of this process and of every host it starts.
class PrivateRuntimeDir {
public:
    PrivateRuntimeDir();
    ~PrivateRuntimeDir();
    PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
    PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Two namespaces joined by a veth pair: side A 10.231.<n>.1/24 and
// fd31:231:<n>::1/64 (MAC 00:1a:2b:3c:4d:5e), side B .2 / ::2. With
// `linked` false only namespace A exists, holding nothing but a down lo.
class NamespacePair {
public:
    explicit NamespacePair(bool linked = true);
    ~NamespacePair();
    NamespacePair(const NamespacePair&) = delete;
    NamespacePair& operator=(const NamespacePair&) = delete;

    bool ok() const { return ok_; }
    const std::string& a() const { return a_; }
    const std::string& b() const { return b_; }
    std::string addressA() const { return "10.231." + std::to_string(subnet_) + ".1"; }
    std::string addressB() const { return "10.231." + std::to_string(subnet_) + ".2"; }
    std::string address6A() const { return "fd31:231:" + std::to_string(subnet_) + "::1"; }
    // A socket of `family`/`type` created inside namespace `ns`.
    static int socketIn(const std::string& ns, int family, int type);

private:
    std::string a_, b_;
    int subnet_ = 0;
    bool linked_ = true;
    bool ok_ = false;
};

// The responder host program running in a namespace, optionally under a
// computer name of its own (a private UTS namespace). stdout and stderr go
// to a file that output() reads.
class HostRun {
public:
    HostRun(const std::string& ns, const std::string& hostProgram,
            const std::vector<std::string>& args, const std::string& computerName = {});
    ~HostRun();
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    bool started() const { return process_.valid(); }
    // Waits for the host to end; its exit code, or -1000 on a time-out.
    int waitExit(std::chrono::milliseconds limit);
    std::string output() const;

private:
    platform::Process process_;
    std::string outputFile_;
};

// Sends bytes on the pipe and returns everything read back until the server
// closes or the bound passes (the client half-closes after sending).
std::string pipeExchange(const std::string& pipeName, const std::string& bytes,
                         std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

// Directory of the test binaries (bin/).
std::string binDir();

}  // namespace mdnstest
