/*
 * Connects to a port on the loopback address and cuts the byte stream into responses. Received
 * bytes collect in one buffer, and a finished response is taken off its front, so bytes of a
 * following response stay for the next call.
 */
#pragma once

// A raw TCP client of the AirPlay server for tests, with bounded reads of
// whole responses (head and Content-Length body).

#include <chrono>
#include <cstdint>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace airplay::testing {

// A raw client socket with bounded reads.
class RawClient {
public:
    // A failed connect does not throw; the test has to ask connected() before it relies on the
    // socket.
    explicit RawClient(uint16_t port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawClient() { close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    RawClient(RawClient&&) = delete;
    RawClient& operator=(RawClient&&) = delete;

    bool send(const std::string& bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result instead of a
        // SIGPIPE that would end the test. A partial send also counts as false.
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // The next response head (up to the blank line) plus its body; "" on a
    // close or after timeoutMs.
    std::string response(int timeoutMs = 5000) {
        using Clock = std::chrono::steady_clock;
        // One deadline covers the whole response, so a peer that trickles bytes cannot extend the
        // wait.
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            size_t end = buffer_.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t length = 0;
                size_t at = buffer_.find("Content-Length: ");
                // A match behind the blank line belongs to the body or a later response and is
                // ignored; the length then stays 0.
                if (at != std::string::npos && at < end) {
                    length = std::stoul(buffer_.substr(at + 16));
                }
                // With the blank line at offset 40 and a length of 5, the response is complete at
                // 40 + 4 + 5 = 49 bytes.
                if (buffer_.size() >= end + 4 + length) {
                    std::string out = buffer_.substr(0, end + 4 + length);
                    buffer_.erase(0, end + 4 + length);
                    return out;
                }
            }
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count());
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) != 1) {
                return "";
            }
            char chunk[4096];
            ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                closed_ = true;
                return "";
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    // Reads through response(), so a complete response that is waiting is consumed and dropped.
    // Once set, the flag stays set.
    bool closedByPeer(int timeoutMs = 5000) {
        response(timeoutMs);
        return closed_;
    }
    bool connected() const { return connected_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    std::string buffer_;
};

}  // namespace airplay::testing
