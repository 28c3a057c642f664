// Measures the responder host against avahi-daemon, each on its own veth
// link between two network namespaces made here, the same way and in
// interleaved rounds (median of rounds, and p50/p99 over all queries):
//   - query-to-answer latency: a PTR query for _airplay._tcp.local sent to
//     the multicast group from a port other than 5353 (a "legacy unicast"
//     query, which RFC 6762 section 6.7 has answered at once, straight to
//     the querier), until the first answer arrives on either of the
//     querier's sockets. A query from port 5353 would be answered by
//     avahi-daemon only after the 20-120 ms random wait the RFC asks of
//     shared records, a delay by design that says nothing of its speed;
//   - registration-to-announcement: a "REGISTER" line on the host's pipe
//     until the first announcement on the link. avahi-daemon must probe a
//     new service (a random 0-250 ms wait, then three probes 250 ms apart)
//     before it announces it, so there is no peer doing the same work; its
//     registration-to-first-probe time is printed beside ours for
//     reference, without a ratio.
//
//   bench_mdns_latency [rounds] [queries per round]      (needs root)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

#include "bench/support/Interleaved.h"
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

enum class Expect { Response = 1, AnyPacket };

// Waits for the next response message (or any mDNS message, probes
// included) on `fd` or `other` (-1: none); false after `limit`.
bool nextResponse(int fd, std::chrono::milliseconds limit, int other = -1,
                  Expect expect = Expect::Response) {
    const auto deadline = Clock::now() + limit;
    uint8_t buf[9000];
    while (Clock::now() < deadline) {
        pollfd p[2] = {{fd, POLLIN, 0}, {other, POLLIN, 0}};
        if (poll(p, other >= 0 ? 2 : 1, 20) <= 0) {
            continue;
        }
        for (const pollfd& ready : p) {
            if (ready.fd < 0 || (ready.revents & POLLIN) == 0) {
                continue;
            }
            ssize_t n = recv(ready.fd, buf, sizeof(buf), 0);
            if (n >= 12 && (expect == Expect::AnyPacket || (buf[2] & 0x80) != 0)) {
                return true;
            }
        }
    }
    return false;
}

void drain(int fd) {
    while (nextResponse(fd, 150ms)) {
    }
}

// Two namespaces joined by a veth pair: the responder's side ("r") and the
// querier's ("q"), with a multicast socket on the querier's side.
struct Link {
    std::string responderNs;
    std::string querierNs;
    std::string responderAddress;
    std::string querierAddress;
    int fd = -1;         // port 5353, in the multicast group
    int unicastFd = -1;  // an ephemeral port: legacy unicast queries

    bool create(const std::string& tag, int subnet) {
        responderNs = tag + "r";
        querierNs = tag + "q";
        responderAddress = "10.231." + std::to_string(subnet) + ".1";
        querierAddress = "10.231." + std::to_string(subnet) + ".2";
        if (!sh("ip netns add " + responderNs + " 2>/dev/null") ||
            !sh("ip netns add " + querierNs)) {
            return false;
        }
        sh("ip link add vr netns " + responderNs + " type veth peer name vq netns " + querierNs);
        sh("ip -n " + responderNs + " addr add " + responderAddress + "/24 dev vr && ip -n " +
           responderNs + " link set vr up && ip -n " + responderNs + " link set lo up");
        sh("ip -n " + querierNs + " addr add " + querierAddress + "/24 dev vq && ip -n " +
           querierNs + " link set vq up");
        // Responders open sockets only on running links; the carrier of a
        // new veth pair is reported with a delay.
        for (int i = 0;
             i < 100 && !sh("ip -n " + responderNs + " -o link show dev vr | grep -q 'state UP'");
             ++i) {
            std::this_thread::sleep_for(50ms);
        }
        fd = socketIn(querierNs);
        if (fd < 0) {
            return false;
        }
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(5353);
        bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof(any));
        ip_mreqn group{};
        inet_pton(AF_INET, "224.0.0.251", &group.imr_multiaddr);
        inet_pton(AF_INET, querierAddress.c_str(), &group.imr_address);
        setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof(group));
        int loop = 0;
        setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof(loop));
        in_addr out{};
        inet_pton(AF_INET, querierAddress.c_str(), &out);
        setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof(out));
        unicastFd = socketIn(querierNs);
        if (unicastFd < 0) {
            return false;
        }
        sockaddr_in ephemeral{};
        ephemeral.sin_family = AF_INET;
        inet_pton(AF_INET, querierAddress.c_str(), &ephemeral.sin_addr);
        bind(unicastFd, reinterpret_cast<sockaddr*>(&ephemeral), sizeof(ephemeral));
        setsockopt(unicastFd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof(loop));
        setsockopt(unicastFd, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof(out));
        return true;
    }

    void destroy() {
        if (fd >= 0) {
            close(fd);
        }
        if (unicastFd >= 0) {
            close(unicastFd);
        }
        sh("ip netns del " + responderNs + " 2>/dev/null");
        sh("ip netns del " + querierNs + " 2>/dev/null");
    }

    // Milliseconds from each query to its first answer.
    std::vector<double> queries(int count, uint16_t firstId) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(5353);
        inet_pton(AF_INET, "224.0.0.251", &to.sin_addr);
        std::vector<double> answerMs;
        for (int i = 0; i < count; ++i) {
            std::vector<uint8_t> q = ptrQuery(static_cast<uint16_t>(firstId + i));
            const auto start = Clock::now();
            sendto(unicastFd, q.data(), q.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof(to));
            if (nextResponse(fd, 1s, unicastFd)) {
                answerMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            // A responder may send an answer more than once; start clean.
            while (nextResponse(fd, 5ms, unicastFd)) {
            }
        }
        return answerMs;
    }

    // Milliseconds from `registerService` to the first announcement (or,
    // with Expect::AnyPacket, to the first packet: a probe).
    double registration(const std::function<void()>& registerService,
                        Expect expect = Expect::Response) const {
        drain(fd);
        const auto start = Clock::now();
        registerService();
        if (!nextResponse(fd, 5s, -1, expect)) {
            return -1.0;
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        drain(fd);
        return ms;
    }
};

bool writeAvahiService(const std::string& ns, const std::string& name, int port) {
    std::ofstream service("/etc/netns/" + ns + "/avahi/services/" + name + ".service");
    service << "<?xml version=\"1.0\" standalone='no'?>\n"
               "<!DOCTYPE service-group SYSTEM \"avahi-service.dtd\">\n"
               "<service-group><name>"
            << name << "</name><service><type>_airplay._tcp</type><port>" << port
            << "</port><txt-record>a=1</txt-record><txt-record>b=2</txt-record></service>"
               "</service-group>\n";
    return static_cast<bool>(service);
}

// avahi-daemon's own folder inside its namespace: `ip netns exec` binds
// /etc/netns/<ns>/avahi over /etc/avahi, and a private /run keeps its pid
// file and socket apart from any avahi-daemon of the machine.
bool writeAvahiConfig(const std::string& ns) {
    const std::filesystem::path dir = "/etc/netns/" + ns + "/avahi";
    std::error_code ec;
    std::filesystem::create_directories(dir / "services", ec);
    std::ofstream conf(dir / "avahi-daemon.conf");
    conf << "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=vr\nenable-dbus=no\n"
            "ratelimit-interval-usec=0\n[publish]\npublish-hinfo=no\npublish-workstation=no\n"
            "publish-addresses=yes\n[reflector]\n[rlimits]\n";
    return static_cast<bool>(conf) && writeAvahiService(ns, "bench", 35101);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int queries = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    const std::string tag = "mdb" + std::to_string(getpid());
    if (geteuid() != 0 || !sh("ip netns add " + tag + "probe 2>/dev/null")) {
        std::printf("bench_mdns_latency: needs root and network namespaces; skipped\n");
        return 0;
    }
    sh("ip netns del " + tag + "probe");
    Link ours;
    Link avahi;
    char runDir[] = "/tmp/mdnsbench-XXXXXX";
    mkdtemp(runDir);
    setenv("XDG_RUNTIME_DIR", runDir, 1);
    int rc = 1;
    platform::Process host;
    platform::Process avahiDaemon;
    do {
        if (!ours.create(tag + "a", 250) || !avahi.create(tag + "b", 251)) {
            std::printf("bench_mdns_latency: links could not be made\n");
            break;
        }
        const std::string bin = std::filesystem::canonical("/proc/self/exe").parent_path().string();
        platform::SpawnOptions options;
        options.program = "/usr/sbin/ip";
        options.arguments = {"netns", "exec", ours.responderNs, bin + "/morvane_mdns", "benchpipe"};
        options.dieWithParent = true;
        host = platform::Process::spawn(options);
        if (!writeAvahiConfig(avahi.responderNs)) {
            std::printf("bench_mdns_latency: avahi configuration could not be written\n");
            break;
        }
        platform::SpawnOptions avahiOptions;
        avahiOptions.program = "/usr/sbin/ip";
        avahiOptions.arguments = {
            "netns",
            "exec",
            avahi.responderNs,
            "sh",
            "-c",
            "mount -t tmpfs none /run && exec /usr/sbin/avahi-daemon --no-chroot --no-drop-root "
            "--no-rlimits -f /etc/avahi/avahi-daemon.conf >/dev/null 2>&1"};
        avahiOptions.dieWithParent = true;
        avahiDaemon = platform::Process::spawn(avahiOptions);
        if (!host.valid() || !platform::PipeClient::waitForServer("benchpipe", 10s)) {
            std::printf("bench_mdns_latency: host did not start\n");
            break;
        }
        {
            auto c = platform::PipeClient::connect("benchpipe");
            c.writeAll("REGISTER _airplay._tcp 35101 a=1;b=2\n");
            c.close();
        }
        // Both answer once they run and their service is up.
        const auto up = [](const Link& link) {
            for (int i = 0; i < 50; ++i) {
                if (!link.queries(1, 1).empty()) {
                    return true;
                }
            }
            return false;
        };
        if (!avahiDaemon.valid() || !up(ours) || !up(avahi)) {
            std::printf("bench_mdns_latency: a responder does not answer\n");
            break;
        }

        std::vector<double> ourAnswers;
        std::vector<double> avahiAnswers;
        bench::Contender ourQueries{"morvane_mdns",
                                    [&] {
                                        const auto a = ours.queries(queries, 100);
                                        ourAnswers.insert(ourAnswers.end(), a.begin(), a.end());
                                        return bench::median(a);
                                    },
                                    {}};
        bench::Contender avahiQueries{"avahi-daemon",
                                      [&] {
                                          const auto a = avahi.queries(queries, 100);
                                          avahiAnswers.insert(avahiAnswers.end(), a.begin(),
                                                              a.end());
                                          return bench::median(a);
                                      },
                                      {}};
        int registered = 0;
        bench::Contender ourRegistration{
            "morvane_mdns",
            [&] {
                const int port = 35200 + registered++;
                return ours.registration([port] {
                    auto c = platform::PipeClient::connect("benchpipe");
                    c.writeAll("REGISTER _airplay._tcp " + std::to_string(port) + " a=1;b=2\n");
                    c.close();
                });
            },
            {}};
        int avahiRegistered = 0;
        bench::Contender avahiRegistration{
            "avahi-daemon",
            [&] {
                const int index = avahiRegistered++;
                return avahi.registration(
                    [&, index] {
                        writeAvahiService(avahi.responderNs, "bench" + std::to_string(index),
                                          35300 + index);
                    },
                    Expect::AnyPacket);
            },
            {}};
        bench::runInterleaved({&ourQueries, &avahiQueries}, rounds);
        bench::runInterleaved({&ourRegistration, &avahiRegistration}, rounds);
        if (ourAnswers.empty() || avahiAnswers.empty()) {
            std::printf("bench_mdns_latency: no answers\n");
            break;
        }
        std::printf("bench_mdns_latency: %d interleaved rounds of %d legacy-unicast queries\n",
                    rounds, queries);
        bench::printRatio("query->answer p50", bench::percentile(ourAnswers, 0.5),
                          avahiQueries.name, bench::percentile(avahiAnswers, 0.5), "ms");
        bench::printRatio("query->answer p99", bench::percentile(ourAnswers, 0.99),
                          avahiQueries.name, bench::percentile(avahiAnswers, 0.99), "ms");
        std::printf(
            "registration->announcement (median of rounds): ours %.3f ms; for reference, no "
            "peer doing the same work: avahi-daemon registration->first probe %.3f ms (its "
            "announcement follows 750 ms of probing)\n",
            ourRegistration.median(), avahiRegistration.median());
        rc = 0;
    } while (false);

    if (host.valid()) {
        auto quit = platform::PipeClient::connect("benchpipe");
        quit.writeAll("QUIT\n");
        quit.close();
        if (host.wait(5s) != platform::ProcessWaitResult::Exited) {
            host.terminate();
            host.wait(5s);
        }
    }
    if (avahiDaemon.valid()) {
        avahiDaemon.terminate();
        avahiDaemon.wait(5s);
    }
    ours.destroy();
    avahi.destroy();
    std::error_code ec;
    std::filesystem::remove_all("/etc/netns/" + avahi.responderNs, ec);
    std::filesystem::remove("/etc/netns", ec);  // only when nothing else is in it
    std::filesystem::remove_all(runDir, ec);
    return rc;
}
