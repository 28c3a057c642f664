#pragma once

// Hostile test peers of the AirPlay server port: clients that each send a
// valid request one byte at a time, a byte every `every` (so that no
// progress time-out ends them), and connect again at once when the server
// drops them. One thread serves them all; with a network namespace given,
// the thread enters it first, so the connections come from there.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace airplay::testing {

class Drippers {
public:
    struct Options {
        std::string host = "127.0.0.1";
        uint16_t port = 0;
        int count = 14;
        std::chrono::milliseconds every{4000};
        std::string request = "GET /info RTSP/1.0\r\nCSeq: 1\r\n\r\n";
        std::string netnsPath;      // "/var/run/netns/<name>", or empty
        std::string sourceAddress;  // bind the connections to it, or empty
    };

    explicit Drippers(Options options) : options_(std::move(options)) {
        thread_ = std::thread([this] { run(); });
    }
    ~Drippers() {
        stop_ = true;
        thread_.join();
    }
    Drippers(const Drippers&) = delete;
    Drippers& operator=(const Drippers&) = delete;
    Drippers(Drippers&&) = delete;
    Drippers& operator=(Drippers&&) = delete;

    // Connections established and dripping right now.
    int dripping() const { return dripping_.load(); }
    // Connections the server ended (closed or reset).
    uint64_t dropped() const { return dropped_.load(); }
    // Bytes of requests sent, and answer bytes received (a dripper that
    // finished its request could be answered).
    uint64_t bytesSent() const { return bytesSent_.load(); }
    uint64_t answerBytes() const { return answerBytes_.load(); }
    // False when the thread could not start its work (namespace, sockets).
    bool ok() const { return !failed_.load(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Peer {
        int fd = -1;
        bool connected = false;
        size_t sent = 0;
        Clock::time_point next;
    };

    void openPeer(Peer& p) {
        p = Peer();
        p.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (p.fd < 0) {
            return;
        }
        int one = 1;
        setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (!options_.sourceAddress.empty()) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            inet_pton(AF_INET, options_.sourceAddress.c_str(), &from.sin_addr);
            bind(p.fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(options_.port);
        inet_pton(AF_INET, options_.host.c_str(), &to.sin_addr);
        if (connect(p.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 &&
            errno != EINPROGRESS) {
            close(p.fd);
            p.fd = -1;
        }
    }

    void closePeer(Peer& p, bool byServer) {
        if (p.connected) {
            dripping_--;
        }
        if (byServer) {
            dropped_++;
        }
        close(p.fd);
        p = Peer();
    }

    // Sends the next byte; false when the connection is gone.
    bool drip(Peer& p, Clock::time_point now) {
        const char byte = options_.request[p.sent % options_.request.size()];
        if (::send(p.fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        p.sent++;
        bytesSent_++;
        p.next = now + options_.every;
        return true;
    }

    void run() {
        if (!options_.netnsPath.empty()) {
            const int ns = open(options_.netnsPath.c_str(), O_RDONLY | O_CLOEXEC);
            const bool entered = ns >= 0 && setns(ns, CLONE_NEWNET) == 0;
            if (ns >= 0) {
                close(ns);
            }
            if (!entered) {
                failed_ = true;
                return;
            }
        }
        std::vector<Peer> peers(static_cast<size_t>(options_.count));
        std::vector<pollfd> watched;
        while (!stop_) {
            const auto now = Clock::now();
            watched.clear();
            for (Peer& p : peers) {
                if (p.fd < 0) {
                    openPeer(p);
                }
                if (p.fd < 0) {
                    continue;  // tried again on the next round
                }
                if (p.connected && now >= p.next && !drip(p, now)) {
                    closePeer(p, true);
                    continue;
                }
                const short events = p.connected ? POLLIN : POLLOUT;
                watched.push_back({p.fd, events, 0});
            }
            poll(watched.data(), watched.size(), 20);
            for (size_t i = 0, w = 0; i < peers.size(); i++) {
                Peer& p = peers[i];
                if (p.fd < 0 || w >= watched.size() || watched[w].fd != p.fd) {
                    continue;
                }
                const short revents = watched[w++].revents;
                if (revents == 0) {
                    continue;
                }
                if (!p.connected) {
                    int error = 0;
                    socklen_t length = sizeof error;
                    getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                    if (error != 0 || (revents & (POLLERR | POLLHUP)) != 0) {
                        closePeer(p, true);
                        continue;
                    }
                    p.connected = true;
                    dripping_++;
                    if (!drip(p, Clock::now())) {
                        closePeer(p, true);
                    }
                    continue;
                }
                char buffer[4096];
                const ssize_t n = recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0) {
                    answerBytes_ += static_cast<uint64_t>(n);
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                    closePeer(p, true);
                }
            }
        }
        for (Peer& p : peers) {
            if (p.fd >= 0) {
                closePeer(p, false);
            }
        }
    }

    const Options options_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::atomic<int> dripping_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> bytesSent_{0};
    std::atomic<uint64_t> answerBytes_{0};
    std::thread thread_;
};

}  // namespace airplay::testing
