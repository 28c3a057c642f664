#include "platform/sync/NamedMutex.h"

#include <cerrno>

#include "platform/sync/SharedSyncBlock.h"

namespace platform {

using detail::SharedSyncBlock;
using detail::word;

namespace {

// The owner's thread id in a mutex word; the bits above are the kernel's.
constexpr std::uint32_t kOwnerMask = 0x3fffffff;

std::string mutexSectionName(std::string_view name) {
    return std::string(name) + ".mutex";
}

// Takes over a word whose owner thread no longer exists and that nobody
// waited for (the kernel hands a word over only to waiters).
bool takeOverFromGoneOwner(SharedSyncBlock* block, std::uint32_t self) {
    std::uint32_t seen = word(block->state).load(std::memory_order_relaxed);
    return word(block->state).compare_exchange_strong(seen, self, std::memory_order_acquire);
}

}  // namespace

NamedMutex::NamedMutex(std::unique_ptr<SharedSection> section) : section_(std::move(section)) {
}

NamedMutex::OpenResult NamedMutex::createOrOpen(std::string_view name, std::uint32_t accessMode) {
    // A zero-filled block is a free mutex.
    auto opened = SharedSection::createOrOpen(mutexSectionName(name), sizeof(SharedSyncBlock), {},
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
    const std::uint32_t self = detail::currentThreadId();
    std::uint32_t free = 0;
    if (!word(block->state).compare_exchange_strong(free, self, std::memory_order_acquire)) {
        const timespec deadline = detail::deadlineAfter(timeoutMs < 0 ? 0 : timeoutMs);
        for (;;) {
            const int rc = detail::futexLockPi(&block->state, timeoutMs < 0 ? nullptr : &deadline);
            if (rc == 0 || (rc == ESRCH && takeOverFromGoneOwner(block, self))) {
                break;
            }
            if (rc == ETIMEDOUT) {
                return WaitResult::Timeout;
            }
            // EAGAIN: the owner is exiting right now; ESRCH: another thread
            // took the word over first; EINTR: a signal. Try again.
            if (rc != EAGAIN && rc != ESRCH && rc != EINTR) {
                return WaitResult::Failed;
            }
        }
    }
    // The previous owner's mark still standing means it never unlocked.
    return word(block->held).exchange(1, std::memory_order_acq_rel) != 0 ? WaitResult::Abandoned
                                                                         : WaitResult::Signaled;
}

bool NamedMutex::unlock() {
    auto* block = static_cast<SharedSyncBlock*>(section_->data());
    const std::uint32_t self = detail::currentThreadId();
    if ((word(block->state).load(std::memory_order_relaxed) & kOwnerMask) != self) {
        return false;
    }
    word(block->held).store(0, std::memory_order_release);
    std::uint32_t owned = self;
    if (word(block->state).compare_exchange_strong(owned, 0, std::memory_order_release)) {
        return true;
    }
    // Waiters are queued in the kernel: it hands the word to the first.
    return detail::futexUnlockPi(&block->state) == 0;
}

}  // namespace platform
