#include "platform/sync/SharedSyncBlock.h"

#include <cerrno>
#include <ctime>

namespace platform::detail {

void initSharedSyncBlock(SharedSyncBlock* block) {
    pthread_mutexattr_t mutexAttr;
    pthread_mutexattr_init(&mutexAttr);
    pthread_mutexattr_setpshared(&mutexAttr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&mutexAttr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&block->mutex, &mutexAttr);
    pthread_mutexattr_destroy(&mutexAttr);

    pthread_condattr_t condAttr;
    pthread_condattr_init(&condAttr);
    pthread_condattr_setpshared(&condAttr, PTHREAD_PROCESS_SHARED);
    pthread_condattr_setclock(&condAttr, CLOCK_MONOTONIC);
    pthread_cond_init(&block->cond, &condAttr);
    pthread_condattr_destroy(&condAttr);
}

int lockSharedSyncBlock(SharedSyncBlock* block) {
    const int rc = pthread_mutex_lock(&block->mutex);
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(&block->mutex);
    }
    return rc;
}

timespec deadlineAfter(int timeoutMs) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long ns = static_cast<long long>(now.tv_nsec) + (timeoutMs % 1000) * 1000000LL;
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + timeoutMs / 1000 + static_cast<time_t>(ns / 1000000000LL);
    deadline.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return deadline;
}

}  // namespace platform::detail
