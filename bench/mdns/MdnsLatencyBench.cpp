// Measures the responder host on a veth link between two namespaces made
// here: query-to-answer latency (goal: p99 well under 5 ms) and the time from
// a "REGISTER" line to the first announcement on the link.
//   bench_mdns_latency [queries]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/pipe/PipeClient.h"
#include "platform/process/Process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

bool sh(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

int socketIn(const std::string& ns) {
    int fd = -1;
    std::thread t([&] {
        int nsFd = open(("/var/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        if (nsFd >= 0 && setns(nsFd, CLONE_NEWNET) == 0) {
            fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        }
        if (nsFd >= 0) {
            close(nsFd);
        }
    });
    t.join();
    return fd;
}

std::vector<uint8_t> ptrQuery(uint16_t id) {
    std::vector<uint8_t> m = {
        static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    for (const char* label : {"_airplay", "_tcp", "local"}) {
        m.push_back(static_cast<uint8_t>(std::strlen(label)));
        m.insert(m.end(), label, label + std::strlen(label));
    }
    m.insert(m.end(), {0, 0, 12, 0, 1});
    return m;
}

// Waits for the next response message; false after `limit`.
bool nextResponse(int fd, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    uint8_t buf[4096];
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) {
            continue;
        }
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n >= 12 && (buf[2] & 0x80) != 0) {
            return true;
        }
    }
    return false;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const int queries = argc > 1 ? std::atoi(argv[1]) : 500;
    const std::string tag = "mdb" + std::to_string(getpid());
    const std::string a = tag + "a", b = tag + "b";
    if (geteuid() != 0 || !sh("ip netns add " + a + " 2>/dev/null")) {
        std::printf("bench_mdns_latency: needs root and network namespaces; skipped\n");
        return 0;
    }
    sh("ip netns add " + b);
    sh("ip link add va netns " + a + " type veth peer name vb netns " + b);
    sh("ip -n " + a + " addr add 10.231.250.1/24 dev va && ip -n " + a + " link set va up");
    sh("ip -n " + b + " addr add 10.231.250.2/24 dev vb && ip -n " + b + " link set vb up");
    // The host opens sockets only on running links; the carrier of a new
    // veth pair is reported with a delay.
    for (int i = 0; i < 100 && !sh("ip -n " + a + " -o link show dev va | grep -q 'state UP'");
         ++i) {
        std::this_thread::sleep_for(50ms);
    }
    char runDir[] = "/tmp/mdnsbench-XXXXXX";
    mkdtemp(runDir);
    setenv("XDG_RUNTIME_DIR", runDir, 1);

    const std::string bin = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    platform::SpawnOptions options;
    options.program = "/usr/sbin/ip";
    options.arguments = {"netns", "exec", a, bin + "/morvane_mdns", "benchpipe"};
    options.dieWithParent = true;
    platform::Process host = platform::Process::spawn(options);
    int rc = 1;
    int fd = socketIn(b);
    do {
        if (!host.valid() || fd < 0 || !platform::PipeClient::waitForServer("benchpipe", 10s)) {
            std::printf("bench_mdns_latency: host did not start\n");
            break;
        }
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(5353);
        bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof(any));
        ip_mreqn group{};
        inet_pton(AF_INET, "224.0.0.251", &group.imr_multiaddr);
        inet_pton(AF_INET, "10.231.250.2", &group.imr_address);
        setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof(group));
        int loop = 0;
        setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof(loop));

        // REGISTER to the first announcement (the first of its three messages).
        std::vector<double> registerMs;
        for (int i = 0; i < 20; ++i) {
            const auto start = Clock::now();
            auto c = platform::PipeClient::connect("benchpipe");
            c.writeAll("REGISTER _airplay._tcp " + std::to_string(35101 + i) + " a=1;b=2\n");
            c.close();
            if (!nextResponse(fd, 2s)) {
                break;
            }
            registerMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            while (nextResponse(fd, 50ms)) {
            }
        }

        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(5353);
        inet_pton(AF_INET, "224.0.0.251", &to.sin_addr);
        in_addr out{};
        inet_pton(AF_INET, "10.231.250.2", &out);
        setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof(out));
        std::vector<double> answerMs;
        for (int i = 0; i < queries; ++i) {
            std::vector<uint8_t> q = ptrQuery(static_cast<uint16_t>(i));
            const auto start = Clock::now();
            sendto(fd, q.data(), q.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
            if (!nextResponse(fd, 1s)) {
                continue;
            }
            answerMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        if (registerMs.empty() || answerMs.empty()) {
            std::printf("bench_mdns_latency: no responses\n");
            break;
        }
        const double goalMs = 5.0;
        std::printf(
            "query->answer  n=%zu  p50=%.3f ms  p99=%.3f ms  (goal p99 < %.1f ms, "
            "ratio %.3f)\n",
            answerMs.size(), percentile(answerMs, 0.5), percentile(answerMs, 0.99), goalMs,
            percentile(answerMs, 0.99) / goalMs);
        std::printf("REGISTER->announcement  n=%zu  p50=%.3f ms  max=%.3f ms\n", registerMs.size(),
                    percentile(registerMs, 0.5), percentile(registerMs, 1.0));
        rc = 0;
    } while (false);

    auto quit = platform::PipeClient::connect("benchpipe");
    quit.writeAll("QUIT\n");
    quit.close();
    if (host.wait(5s) != platform::ProcessWaitResult::Exited) {
        host.terminate();
        host.wait(5s);
    }
    if (fd >= 0) {
        close(fd);
    }
    sh("ip netns del " + a);
    sh("ip netns del " + b);
    std::filesystem::remove_all(runDir);
    return rc;
}
