/*
 * Runs a private PipeWire daemon, session manager and PulseAudio server for tests, away from the
 * user's own. The constructor makes a temporary folder and saves the environment; start() points
 * the process environment at that folder, which spawned programs and run() commands inherit, then
 * launches the programs in order of dependence, polling until each stage answers. Failures leave
 * their reason in why_, and children_ holds what stop() has to end. The destructor stops the
 * programs before it restores the environment and deletes the folder.
 */
#include "platform/pipewire/tests/PipeWireFixture.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::testing {

namespace {

// Each variable start() sets or unsets has to be listed here, or the destructor would not put it
// back.
constexpr const char* kVariables[] = {
    "XDG_RUNTIME_DIR", "PIPEWIRE_RUNTIME_DIR", "PULSE_RUNTIME_PATH",      "PIPEWIRE_REMOTE",
    "XDG_STATE_HOME",  "XDG_CONFIG_HOME",      "DBUS_SESSION_BUS_ADDRESS"};

// True only if something accepts a connection: a socket file left without a listener does not
// count.
bool socketAnswers(const std::string& path) {
    sockaddr_un address{};
    // The terminating zero must fit too: with the 108 bytes of Linux, a path of 107 characters
    // passes and one of 108 is turned down.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool answered =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answered;
}

}  // namespace

PipeWireSession::PipeWireSession() {
    // mkdtemp() writes the final name into this array, so it cannot be a literal. On failure
    // folder_ stays empty, which start() reports.
    char pattern[] = "/tmp/ozra-pipewire-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) {
        folder_ = pattern;
    }
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        // A set variable is stored with a leading "=", so one set to nothing ("=") differs from an
        // unset one (""); the destructor skips that character.
        savedEnvironment_.emplace_back(name, value != nullptr ? std::string("=") + value : "");
    }
}

PipeWireSession::~PipeWireSession() {
    stop();
    for (const auto& [name, value] : savedEnvironment_) {
        if (value.empty()) {
            ::unsetenv(name.c_str());
        } else {
            ::setenv(name.c_str(), value.c_str() + 1, 1);
        }
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

// Starts a program found through PATH and records it for stop(); returns 0 with why_ set on
// failure.
pid_t PipeWireSession::spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: stopping it reaches the session bus and the
    // programs under it too.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Named after the last argument, so the session manager under dbus-run-session logs to
    // wireplumber.log. Appending keeps earlier output across a restart().
    const std::string log =
        folder_ + "/" + std::filesystem::path(argv.back()).filename().string() + ".log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Runs after the open above, so errors land in the same log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // The error number is the return value, not errno.
    const int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        why_ = "cannot start " + argv.front() + ": " + std::strerror(failed);
        return 0;
    }
    children_.push_back(pid);
    return pid;
}

bool PipeWireSession::waitForSocket(const std::string& path, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Probes before looking at the clock, so even a timeout of 0 gets one attempt.
    while (!socketAnswers(path)) {
        if (std::chrono::steady_clock::now() > deadline) {
            why_ = path + " did not answer";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool PipeWireSession::start() {
    if (folder_.empty()) {
        why_ = "no runtime folder";
        return false;
    }
    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    ::setenv("PIPEWIRE_RUNTIME_DIR", folder_.c_str(), 1);
    ::setenv("PULSE_RUNTIME_PATH", (folder_ + "/pulse").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    ::unsetenv("PIPEWIRE_REMOTE");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The other programs are clients of this daemon, so its socket must answer first.
    if (spawn({"pipewire"}) == 0 || !waitForSocket(folder_ + "/pipewire-0", 10000)) {
        return false;
    }
    if (spawn({"dbus-run-session", "--", "wireplumber"}) == 0 || spawn({"pipewire-pulse"}) == 0 ||
        !waitForSocket(folder_ + "/pulse/native", 10000)) {
        return false;
    }
    // The session manager is up when it shows as a client of the daemon.
    if (!waitForOutput("pw-cli ls Client", "WirePlumber", 10000)) {
        // waitForOutput() leaves why_ alone, unlike spawn() and waitForSocket().
        why_ = "the session manager did not connect";
        return false;
    }
    return true;
}

void PipeWireSession::stop() {
    // Every group is signalled before any is waited for, so the programs shut down side by side. A
    // negative pid addresses the group, whose id is the child's pid.
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        ::kill(-*it, SIGTERM);
    }
    for (pid_t pid : children_) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        // 0 means still running; the child's end or an error leaves the loop.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // What is left of its group (the session bus of the manager).
        ::kill(-pid, SIGKILL);
    }
    children_.clear();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(folder_ + "/pipewire-0", ignored);
        std::filesystem::remove(folder_ + "/pipewire-0.lock", ignored);
        std::filesystem::remove(folder_ + "/pulse/native", ignored);
        std::filesystem::remove(folder_ + "/pulse/pid", ignored);
    }
}

bool PipeWireSession::restart() {
    // The folder survives, so the new programs find the state and configuration of the old ones.
    stop();
    return start();
}

// Returns standard output only. `exitCode` gets -1 when the shell did not exit normally, and is
// untouched when the pipe cannot be opened.
std::string PipeWireSession::run(const std::string& commandLine, int* exitCode) {
    std::string output;
    FILE* pipe = ::popen((commandLine + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 4096> chunk{};
    std::size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        output.append(chunk.data(), n);
    }
    const int status = ::pclose(pipe);
    if (exitCode != nullptr) {
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return output;
}

bool PipeWireSession::waitForOutput(const std::string& commandLine, const std::string& text,
                                    int timeoutMs) {
    // Checked only between runs, so a slow command can overstay the timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (run(commandLine).find(text) != std::string::npos) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace platform::testing
