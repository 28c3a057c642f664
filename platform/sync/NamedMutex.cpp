#include "platform/sync/NamedMutex.h"

#include <cerrno>
#include <ctime>

#include "platform/sync/SharedSyncBlock.h"

namespace platform {

using detail::SharedSyncBlock;

namespace {

std::string mutexSectionName(std::string_view name) {
    return std::string(name) + ".mutex";
}

#if defined(__SANITIZE_THREAD__)
#define OZRA_NAMED_MUTEX_POLLS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OZRA_NAMED_MUTEX_POLLS 1
#endif
#endif

// A lock with a time limit. The thread sanitizer of this toolchain does not
// see pthread_mutex_clocklock, so under it the same wait is a trylock poll
// (every 200 us against the monotonic deadline), which it does see.
int lockWithDeadline(pthread_mutex_t* mutex, int timeoutMs) {
    const timespec deadline = detail::deadlineAfter(timeoutMs);
#ifdef OZRA_NAMED_MUTEX_POLLS
    for (;;) {
        const int rc = pthread_mutex_trylock(mutex);
        if (rc != EBUSY) {
            return rc;
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > deadline.tv_sec ||
            (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec)) {
            return ETIMEDOUT;
        }
        const timespec pause{0, 200000};
        nanosleep(&pause, nullptr);
    }
#else
    return pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
#endif
}

}  // namespace

NamedMutex::NamedMutex(std::unique_ptr<SharedSection> section) : section_(std::move(section)) {
}

NamedMutex::OpenResult NamedMutex::createOrOpen(std::string_view name, std::uint32_t accessMode) {
    auto opened = SharedSection::createOrOpen(
        mutexSectionName(name), sizeof(SharedSyncBlock),
        [](void* data, std::size_t) {
            detail::initSharedSyncBlock(static_cast<SharedSyncBlock*>(data));
        },
        accessMode);
    if (!opened.section) {
        return {nullptr, opened.error, false};
    }
    const bool created = opened.section->created();
    return {std::unique_ptr<NamedMutex>(new NamedMutex(std::move(opened.section))), 0, created};
}

NamedMutex::OpenResult NamedMutex::openExisting(std::string_view name) {
    auto opened = SharedSection::openExisting(mutexSectionName(name), sizeof(SharedSyncBlock));
    if (!opened.section) {
        return {nullptr, opened.error, false};
    }
    return {std::unique_ptr<NamedMutex>(new NamedMutex(std::move(opened.section))), 0, false};
}

WaitResult NamedMutex::lock(int timeoutMs) {
    auto* block = static_cast<SharedSyncBlock*>(section_->data());
    int rc = 0;
    if (timeoutMs < 0) {
        rc = pthread_mutex_lock(&block->mutex);
    } else {
        rc = lockWithDeadline(&block->mutex, timeoutMs);
    }
    switch (rc) {
        case 0:
            return WaitResult::Signaled;
        case EOWNERDEAD:
            pthread_mutex_consistent(&block->mutex);
            return WaitResult::Abandoned;
        case ETIMEDOUT:
            return WaitResult::Timeout;
        default:
            return WaitResult::Failed;
    }
}

bool NamedMutex::unlock() {
    auto* block = static_cast<SharedSyncBlock*>(section_->data());
    return pthread_mutex_unlock(&block->mutex) == 0;
}

}  // namespace platform
