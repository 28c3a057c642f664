#pragma once

#include <cstdint>

// The process's limit on open descriptors (sockets count as files).
//
// The usual soft limit (1024) is far below what a program that accepts
// connections from the network may need, while the hard limit the system
// grants is usually much higher; raising the soft limit to the hard one at
// start-up is always allowed.
//
// Threads: any; the limit is process-wide.
namespace platform {

struct OpenFileLimit {
    std::uint64_t soft = 0;
    std::uint64_t hard = 0;  // UINT64_MAX: unlimited

    // The current limits; both 0 when they cannot be read.
    static OpenFileLimit current();
    // Raises the soft limit to the hard one. Returns the limits in force
    // afterwards (unchanged when the system refused).
    static OpenFileLimit raiseSoftToHard();
};

}  // namespace platform
