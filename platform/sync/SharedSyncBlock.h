#pragma once

#include <atomic>
#include <cstdint>

#include <time.h>

// Internal: the block that a named event or mutex keeps in its own shared
// section. It holds 32-bit words only, laid out the same in 32-bit and 64-bit
// processes, so that programs of either bitness share one event or mutex
// (the camera's 32-bit clients wait on the event the 64-bit writer sets).
// Waiting and waking are futex operations on the words.
namespace platform::detail {

struct SharedSyncBlock {
    // Events: 1 while set. Mutexes: the owner's thread id, 0 when free, with
    // the kernel's priority-inheritance flags (waiters, owner died).
    std::uint32_t state;
    // Events: 1 for manual reset.
    std::uint32_t manualReset;
    // Events: threads sleeping on `state` (set() skips the wake-up without).
    std::uint32_t sleepers;
    // Mutexes: 1 from a successful lock to its unlock. Still 1 when the next
    // owner gets the mutex: the previous owner died holding it.
    std::uint32_t held;
};
static_assert(sizeof(SharedSyncBlock) == 16, "the block is shared by 32- and 64-bit processes");

inline std::atomic_ref<std::uint32_t> word(std::uint32_t& field) {
    return std::atomic_ref<std::uint32_t>(field);
}

// Absolute CLOCK_MONOTONIC deadline `timeoutMs` from now.
timespec deadlineAfter(int timeoutMs);

// Sleeps while *address still holds `expected`, at most until the absolute
// CLOCK_MONOTONIC `deadline` (null: no limit). Returns 0 when woken (or when
// the word had changed already), else errno (ETIMEDOUT, EINTR).
int futexWaitUntil(std::uint32_t* address, std::uint32_t expected, const timespec* deadline);
// Wakes up to `count` threads sleeping on `address`.
void futexWake(std::uint32_t* address, int count);

// Priority-inheritance futex lock on a mutex word (see SharedSyncBlock):
// 0 when the calling thread owns it, else errno: ETIMEDOUT at the absolute
// CLOCK_MONOTONIC `deadline` (null: no limit); ESRCH when the word names an
// owner that no longer exists (it died before anyone waited); EDEADLK when
// the caller owns it already.
int futexLockPi(std::uint32_t* address, const timespec* deadline);
// Releases a mutex word the calling thread owns; hands it to the first
// waiter. Returns 0 or errno (EPERM: not the owner).
int futexUnlockPi(std::uint32_t* address);

// The calling thread's id, as the kernel keeps it in mutex words.
std::uint32_t currentThreadId();

}  // namespace platform::detail
