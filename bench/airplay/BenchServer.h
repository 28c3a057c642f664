/*
 * Runs a live receiver inside the benchmark's own process and provides the client calls that load
 * it. BenchServer starts the server in its constructor and stops it in its destructor.
 * connectLoopback opens a socket to port(), exchange sends a request on it and blocks for the
 * reply, and the nowUs readings around such a call become the samples that percentile sums up. The
 * caller owns each socket and closes it.
 */
#pragma once

// A server on loopback with free ports and a small blocking RTSP client,
// shared by the AirPlay benchmarks.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "airplay/server/Raop.h"

namespace bench {

class BenchServer {
public:
    BenchServer() {
        // mkdtemp writes the final name over the X's, so this must be a writable array; if it
        // fails, identity.pem goes directly into /tmp.
        char dir[] = "/tmp/ozra-bench-XXXXXX";
        dir_ = mkdtemp(dir) != nullptr ? dir : "/tmp";
        airplay::raop_host_callbacks cb{};
        cb.audio_data = [](void*, airplay::decoded_audio_frame*) {};
        cb.video_data = [](void*, airplay::raop_ntp*, airplay::mirror_video_frame*) {};
        server_ = airplay::raop_create(&cb);
        airplay::raop_log_level(server_, 0);
        airplay::raop_init_server(server_, false, "02:11:22:7c:1e:07",
                                  (dir_ + "/identity.pem").c_str());
        airplay::raop_assign_udp_ports(server_, 0, 0, 0);
        airplay::raop_assign_tcp_ports(server_, 0, 0);
        airplay::raop_start(server_, &port_);
    }
    ~BenchServer() {
        // The server goes before its file, and the file before the directory, since rmdir removes
        // only an empty one.
        airplay::raop_destroy(server_);
        remove((dir_ + "/identity.pem").c_str());
        rmdir(dir_.c_str());
    }
    // A copy would hold the same server_ pointer and destroy it a second time.
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;
    BenchServer(BenchServer&&) = delete;
    BenchServer& operator=(BenchServer&&) = delete;
    uint16_t port() const { return port_; }
    airplay::raop* raop() { return server_; }

private:
    airplay::raop* server_ = nullptr;
    uint16_t port_ = 0;
    std::string dir_;
};

inline int connectLoopback(uint16_t port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    // Without this, small writes may be held back to be merged, and that delay would show up in
    // the measured latencies.
    int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
}

// Sends a request and reads one response (head and Content-Length body).
inline std::string exchange(int s, const std::string& request) {
    if (send(s, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
        return "";
    }
    std::string buffer;
    char chunk[4096];
    for (;;) {
        size_t end = buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            size_t length = 0;
            // Stays at 0 when the head has no such field, so the response then ends at the blank
            // line. With end = 40 and a length of 96, the loop reads on until 40 + 4 + 96 = 140
            // bytes are there.
            size_t at = buffer.find("Content-Length: ");
            if (at != std::string::npos && at < end) {
                length = std::stoul(buffer.substr(at + 16));
            }
            if (buffer.size() >= end + 4 + length) {
                return buffer;
            }
        }
        ssize_t n = recv(s, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return "";
        }
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    // Rounds down to an existing sample, without interpolation: for 5000 values, p = 99 gives 0.99
    // * 4999 = 4949.01, so index 4949.
    size_t index = static_cast<size_t>(p / 100.0 * static_cast<double>(values.size() - 1));
    return values[index];
}

inline double nowUs() {
    return std::chrono::duration<double, std::micro>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace bench
