#pragma once

#include <cstdint>

#include <pthread.h>

// Internal: the block that a named event or mutex keeps in its own shared
// section. A robust, process-shared mutex guards the state; a process-shared
// condition variable (monotonic clock) wakes waiters.
namespace platform::detail {

struct SharedSyncBlock {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    std::uint32_t signaled;     // events: 1 when set
    std::uint32_t manualReset;  // events: 1 for manual reset
};

// Initialises the mutex (robust, process-shared) and the condition variable.
void initSharedSyncBlock(SharedSyncBlock* block);

// Locks the block's mutex; returns 0, or EOWNERDEAD after making the state
// consistent again (a process died holding it), or another errno.
int lockSharedSyncBlock(SharedSyncBlock* block);

// Absolute CLOCK_MONOTONIC deadline `timeoutMs` from now.
timespec deadlineAfter(int timeoutMs);

}  // namespace platform::detail
