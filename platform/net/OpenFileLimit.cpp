/*
 * Reads and raises the descriptor limit, mapping the system's marker for no limit to UINT64_MAX.
 */
#include "platform/net/OpenFileLimit.h"

#include <cstdint>

#include <sys/resource.h>

namespace platform {
namespace {

std::uint64_t fromRlim(rlim_t value) {
    return value == RLIM_INFINITY ? UINT64_MAX : static_cast<std::uint64_t>(value);
}

}  // namespace

OpenFileLimit OpenFileLimit::current() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return {};
    }
    return {fromRlim(limit.rlim_cur), fromRlim(limit.rlim_max)};
}

OpenFileLimit OpenFileLimit::raiseSoftToHard() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    // Reads the limits again because the local copy would show the raised value even when
    // setrlimit failed.
    return current();
}

}  // namespace platform
