/*
 * Wraps the futex system call so that a caller gets 0 or an errno value instead of -1 plus errno,
 * and does the clock arithmetic around it. NamedMutex::lock() computes one deadline with
 * deadlineAfter() and passes that same deadline to futexLockPi() on each try, so a retry after a
 * signal does not lengthen the wait.
 */
#include "platform/sync/SharedSyncBlock.h"

#include <cerrno>
#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::detail {

namespace {

// The words live in memory shared between processes: no FUTEX_PRIVATE_FLAG.
long futex(std::uint32_t* address, int op, std::uint32_t value, const timespec* timeout,
           std::uint32_t value3) {
    return ::syscall(SYS_futex, address, op, value, timeout, nullptr, value3);
}

timespec now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t;
}

}  // namespace

timespec deadlineAfter(int timeoutMs) {
    const timespec start = now(CLOCK_MONOTONIC);
    // The milliseconds can push the nanoseconds past one second, and the kernel rejects a tv_nsec
    // of 1000000000 or more. 1500 ms from a tv_nsec of 700000000 gives 1200000000: one second is
    // carried and 200000000 stays.
    long long ns = static_cast<long long>(start.tv_nsec) + (timeoutMs % 1000) * 1000000LL;
    timespec deadline{};
    deadline.tv_sec = start.tv_sec + timeoutMs / 1000 + static_cast<time_t>(ns / 1000000000LL);
    deadline.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return deadline;
}

int futexWaitUntil(std::uint32_t* address, std::uint32_t expected, const timespec* deadline) {
    // FUTEX_WAIT_BITSET takes an absolute time on CLOCK_MONOTONIC.
    if (futex(address, FUTEX_WAIT_BITSET, expected, deadline, FUTEX_BITSET_MATCH_ANY) == 0) {
        return 0;
    }
    // EAGAIN says the word no longer held `expected`, so 0 does not prove a wake-up: the caller
    // must read the word again.
    return errno == EAGAIN ? 0 : errno;
}

void futexWake(std::uint32_t* address, int count) {
    futex(address, FUTEX_WAKE, static_cast<std::uint32_t>(count), nullptr, 0);
}

int futexLockPi(std::uint32_t* address, const timespec* deadline) {
#ifdef FUTEX_LOCK_PI2
    // FUTEX_LOCK_PI2 measures the deadline on CLOCK_MONOTONIC.
    if (futex(address, FUTEX_LOCK_PI2, 0, deadline, 0) == 0) {
        return 0;
    }
    // Only ENOSYS leads to the fallback; other errors, such as ETIMEDOUT, are the result of the
    // lock attempt.
    if (errno != ENOSYS) {
        return errno;
    }
#endif
    // Older kernels: FUTEX_LOCK_PI measures it on CLOCK_REALTIME.
    timespec realDeadline{};
    if (deadline != nullptr) {
        const timespec mono = now(CLOCK_MONOTONIC);
        const timespec real = now(CLOCK_REALTIME);
        long long ns = (deadline->tv_sec - mono.tv_sec) * 1000000000LL +
                       (deadline->tv_nsec - mono.tv_nsec) + real.tv_nsec;
        // A deadline that has passed becomes the present time, since a negative tv_nsec would be
        // invalid.
        if (ns < 0) {
            ns = real.tv_nsec;
        }
        realDeadline.tv_sec = real.tv_sec + static_cast<time_t>(ns / 1000000000LL);
        realDeadline.tv_nsec = static_cast<long>(ns % 1000000000LL);
    }
    if (futex(address, FUTEX_LOCK_PI, 0, deadline != nullptr ? &realDeadline : nullptr, 0) == 0) {
        return 0;
    }
    return errno;
}

int futexUnlockPi(std::uint32_t* address) {
    return futex(address, FUTEX_UNLOCK_PI, 0, nullptr, 0) == 0 ? 0 : errno;
}

std::uint32_t currentThreadId() {
    return static_cast<std::uint32_t>(::gettid());
}

}  // namespace platform::detail
