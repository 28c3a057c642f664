#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// One connected end of a command pipe (a Unix-domain stream socket). Owns the
// descriptor; closing or destroying it ends the connection. Writes never raise
// SIGPIPE: a peer that has gone makes them fail instead.
// Threads: one thread at a time per object.
class PipeConnection {
public:
    PipeConnection() = default;
    explicit PipeConnection(int fd) : fd_(fd) {}
    ~PipeConnection();
    PipeConnection(const PipeConnection&) = delete;
    PipeConnection& operator=(const PipeConnection&) = delete;
    PipeConnection(PipeConnection&& other) noexcept;
    PipeConnection& operator=(PipeConnection&& other) noexcept;

    bool isOpen() const { return fd_ >= 0; }
    // Blocks until at least one byte arrives. Returns the count, 0 at the end
    // of the stream, -1 on an error.
    long readSome(char* buffer, std::size_t capacity);
    // Writes every byte; true only when all of them were written.
    bool writeAll(std::string_view bytes);
    // Half-closes the sending side (the peer reads the end of the stream).
    void shutdownWrite();
    // Makes readSome() fail (-1) when no byte arrives within `timeoutMs`
    // (0: wait for ever).
    bool setReadTimeout(unsigned timeoutMs);
    void close();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace platform
