/*
 * Sets up disposable network test beds by sending ip commands through the shell, starts a host
 * program in them and collects what it prints or answers on its pipe. A failed setup step is
 * recorded, not thrown, so a test asks ok() or started() before going on. Cleanup sits in the
 * destructors. A PrivateRuntimeDir has to exist before the hosts that are to inherit its
 * environment variable.
 */
#include "NetnsHarness.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/pipe/PipeClient.h"

namespace mdnstest {

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

std::string binDir() {
    return std::filesystem::current_path().string();
}

PrivateRuntimeDir::PrivateRuntimeDir() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array. If it
    // fails, path_ stays empty, the environment is untouched and the destructor removes nothing.
    char dir[] = "/tmp/mdnstest-run-XXXXXX";
    if (mkdtemp(dir) != nullptr) {
        path_ = dir;
        setenv("XDG_RUNTIME_DIR", dir, 1);
    }
}

PrivateRuntimeDir::~PrivateRuntimeDir() {
    if (!path_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
}

NamespacePair::NamespacePair(bool linked) : linked_(linked) {
    static std::atomic<int> counter{0};
    const int n = counter++;
    // Gives 1 to 250, a valid third octet: process 1001 with n = 0 gives 7007 % 250 + 1 = 8.
    subnet_ = static_cast<int>((getpid() * 7 + n) % 250) + 1;
    const std::string tag = "mdt" + std::to_string(getpid()) + "-" + std::to_string(n);
    a_ = tag + "a";
    b_ = tag + "b";
    ok_ = run("ip netns add " + a_);
    if (!ok_ || !linked_) {
        return;
    }
    const std::string s = std::to_string(subnet_);
    // The chain stops at the first failing command. The accept_dad settings come before the veth
    // pair because a new interface takes its values from conf.default when it is created.
    ok_ = run("ip netns add " + b_) &&
          run("ip netns exec " + a_ +
              " sysctl -qw net.ipv6.conf.all.accept_dad=0 net.ipv6.conf.default.accept_dad=0") &&
          run("ip netns exec " + b_ +
              " sysctl -qw net.ipv6.conf.all.accept_dad=0 net.ipv6.conf.default.accept_dad=0") &&
          run("ip link add va address 00:1a:2b:3c:4d:5e netns " + a_ +
              " type veth peer name vb netns " + b_) &&
          run("ip -n " + a_ + " addr add 10.231." + s + ".1/24 dev va") &&
          run("ip -n " + b_ + " addr add 10.231." + s + ".2/24 dev vb") &&
          run("ip -n " + a_ + " addr add fd31:231:" + s + "::1/64 dev va nodad") &&
          run("ip -n " + b_ + " addr add fd31:231:" + s + "::2/64 dev vb nodad") &&
          run("ip -n " + a_ + " link set va up") && run("ip -n " + b_ + " link set vb up");
    // The kernel reports the carrier of a new veth pair with a delay; until
    // then IPv6 is not up on the link. Wait (bounded) until both ends are up
    // and hold their link-local addresses.
    auto ready = [this](const std::string& ns, const char* dev) {
        return run("ip -n " + ns + " -o link show dev " + dev + " | grep -q 'state UP'") &&
               run("ip -n " + ns + " -o -6 addr show dev " + dev + " scope link | grep -q fe80");
    };
    bool up = false;
    // Sleeps for at most 600 * 50 ms = 30 s in total, plus the time the ip commands take. A setup
    // that already failed skips the loop.
    for (int i = 0; ok_ && i < 600 && !up; ++i) {
        up = ready(a_, "va") && ready(b_, "vb");
        if (!up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ok_ = ok_ && up;
}

NamespacePair::~NamespacePair() {
    // Runs after a partly failed setup too; the complaint about a namespace that does not exist is
    // discarded.
    run("ip netns del " + a_ + " 2>/dev/null");
    if (linked_) {
        run("ip netns del " + b_ + " 2>/dev/null");
    }
}

// The caller owns the returned descriptor; -1 means that opening the namespace, entering it or
// making the socket failed. Joining the thread before fd is read makes the shared variable free of
// races.
int NamespacePair::socketIn(const std::string& ns, int family, int type) {
    int fd = -1;
    // setns changes only the calling thread's namespace; the socket keeps the
    // namespace it was made in.
    std::thread maker([&] {
        int nsFd = open(("/var/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        if (nsFd < 0) {
            return;
        }
        if (setns(nsFd, CLONE_NEWNET) == 0) {
            fd = socket(family, type | SOCK_CLOEXEC, 0);
        }
        close(nsFd);
    });
    maker.join();
    return fd;
}

HostRun::HostRun(const std::string& ns, const std::string& hostProgram,
                 const std::vector<std::string>& args, const std::string& computerName) {
    char file[] = "/tmp/mdnstest-out-XXXXXX";
    int fd = mkstemp(file);
    if (fd < 0) {
        return;
    }
    close(fd);
    outputFile_ = file;
    // With exec at each stage the shell is replaced rather than left as a parent, so process_
    // refers to the host itself and terminate() reaches it.
    std::string command = "exec ";
    if (!ns.empty()) {
        command += "ip netns exec " + ns + " ";
    }
    if (!computerName.empty()) {
        // In the inner shell $0 is the computer name and "$@" is the host program with its
        // arguments, which follow on the command line.
        command += "unshare --uts sh -c 'hostname \"$0\" && exec \"$@\"' '" + computerName + "' ";
    }
    // Single quotes keep spaces and $ literal, so the values themselves must not contain a single
    // quote.
    command += "'" + hostProgram + "'";
    for (const std::string& a : args) {
        command += " '" + a + "'";
    }
    // The order matters: 2>&1 copies stdout's target, which must already be the file.
    command += " >" + outputFile_ + " 2>&1";
    platform::SpawnOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", command};
    options.dieWithParent = true;
    process_ = platform::Process::spawn(options);
}

HostRun::~HostRun() {
    if (process_.valid() && !process_.hasExited()) {
        process_.terminate();
        process_.wait(std::chrono::seconds(5));
    }
    if (!outputFile_.empty()) {
        unlink(outputFile_.c_str());
    }
}

int HostRun::waitExit(std::chrono::milliseconds limit) {
    if (process_.wait(limit) != platform::ProcessWaitResult::Exited) {
        return -1000;
    }
    // -1 marks a process that ended without an exit code, which keeps it apart from the -1000
    // above.
    return process_.exitCode().value_or(-1);
}

std::string HostRun::output() const {
    std::ifstream in(outputFile_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string pipeExchange(const std::string& pipeName, const std::string& bytes,
                         std::chrono::milliseconds limit) {
    platform::PipeConnection connection = platform::PipeClient::connect(pipeName);
    if (!connection.isOpen()) {
        return "<no pipe>";
    }
    connection.writeAll(bytes);
    connection.shutdownWrite();
    std::string reply;
    // The limit starts after the bytes are sent, so connecting and writing do not use it up.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{connection.fd(), POLLIN, 0};
        // Short 50 ms polls bring the loop back to the deadline check while the server stays
        // silent.
        if (poll(&pfd, 1, 50) <= 0) {
            continue;
        }
        char buffer[512];
        long n = connection.readSome(buffer, sizeof(buffer));
        if (n <= 0) {
            break;
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    return reply;
}

}  // namespace mdnstest
