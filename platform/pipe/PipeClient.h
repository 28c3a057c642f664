#pragma once

#include <chrono>
#include <string>

#include "platform/pipe/PipeConnection.h"

namespace platform {

enum class PipeClientError {
    None = 0,
    BadName,   // the name cannot be a pipe name
    NotFound,  // no server listens on the name
    Busy,      // the server's queue is full
    System,
};

// The client side of a named command pipe.
class PipeClient {
public:
    // Connects once, without waiting. On failure the connection is closed and
    // the error says why.
    static PipeConnection connect(const std::string& name, PipeClientError* error = nullptr);
    // Waits until a server listens on the name and has room for a client, at
    // most `timeout`; polls every 20 ms. The probe connection it makes is
    // closed at once (the server sees an empty connection).
    static bool waitForServer(const std::string& name, std::chrono::milliseconds timeout);
};

}  // namespace platform
