/*
 * Implements a named event on a block of shared memory, with futex calls for sleeping and waking.
 * The state word is 1 while the event is set, and the sleepers word counts waiters that are about
 * to sleep or asleep. set() stores the state and then looks at the count, while wait() raises the
 * count and then looks at the state; that opposite order is what keeps a wake-up from being lost.
 * Both words are shared by whoever has the same event open.
 */
#include "platform/sync/NamedEvent.h"

#include <cerrno>
#include <climits>

#include "platform/sync/SharedSyncBlock.h"

namespace platform {

using detail::SharedSyncBlock;
using detail::word;

namespace {

SharedSyncBlock* blockOf(const std::unique_ptr<SharedSection>& section) {
    return static_cast<SharedSyncBlock*>(section->data());
}

std::string eventSectionName(std::string_view name) {
    return std::string(name) + ".event";
}

// Takes the signal: a manual event stays set, an auto-reset one is cleared
// by exactly one taker.
bool takeSignal(SharedSyncBlock* block) {
    // Manual events are just looked at, so any number of waiters can pass until reset() is called.
    if (word(block->manualReset).load(std::memory_order_relaxed) != 0) {
        return word(block->state).load(std::memory_order_acquire) != 0;
    }
    // Only the caller that changes 1 to 0 gets the signal; others racing for it fail and go on
    // waiting. The strong form can't fail spuriously, which matters for a wait with timeout 0, as
    // it tries just once.
    std::uint32_t set = 1;
    return word(block->state).compare_exchange_strong(set, 0, std::memory_order_acquire);
}

}  // namespace

NamedEvent::NamedEvent(std::unique_ptr<SharedSection> section) : section_(std::move(section)) {
}

NamedEvent::OpenResult NamedEvent::createOrOpen(std::string_view name, bool manualReset,
                                                bool initiallySet, std::uint32_t accessMode) {
    auto opened = SharedSection::createOrOpen(
        eventSectionName(name), sizeof(SharedSyncBlock),
        [&](void* data, std::size_t) {
            auto* block = static_cast<SharedSyncBlock*>(data);
            block->manualReset = manualReset ? 1 : 0;
            block->state = initiallySet ? 1 : 0;
        },
        accessMode);
    if (!opened.section) {
        return {nullptr, opened.error, false};
    }
    // Read before the section is moved into the new event, as the pointer is empty afterwards.
    const bool created = opened.section->created();
    return {std::unique_ptr<NamedEvent>(new NamedEvent(std::move(opened.section))), 0, created};
}

NamedEvent::OpenResult NamedEvent::openExisting(std::string_view name) {
    auto opened = SharedSection::openExisting(eventSectionName(name), sizeof(SharedSyncBlock));
    if (!opened.section) {
        return {nullptr, opened.error, false};
    }
    return {std::unique_ptr<NamedEvent>(new NamedEvent(std::move(opened.section))), 0, false};
}

bool NamedEvent::set() {
    SharedSyncBlock* block = blockOf(section_);
    // Sequentially consistent with the sleepers' count: either a waiter sees
    // the signal before it sleeps, or this sees the waiter and wakes it.
    word(block->state).store(1);
    if (word(block->sleepers).load() != 0) {
        const bool manual = word(block->manualReset).load(std::memory_order_relaxed) != 0;
        // A manual event lets all sleepers go, whereas an auto-reset signal can be taken by one,
        // so waking more would be wasted.
        detail::futexWake(&block->state, manual ? INT_MAX : 1);
    }
    return true;
}

bool NamedEvent::reset() {
    word(blockOf(section_)->state).store(0, std::memory_order_release);
    return true;
}

bool NamedEvent::isSet() const {
    return word(blockOf(section_)->state).load(std::memory_order_acquire) != 0;
}

WaitResult NamedEvent::wait(int timeoutMs) {
    SharedSyncBlock* block = blockOf(section_);
    if (takeSignal(block)) {
        return WaitResult::Signaled;
    }
    if (timeoutMs == 0) {
        return WaitResult::Timeout;
    }
    // One fixed deadline serves all rounds, so repeated wake-ups don't extend the wait. For a
    // negative timeout the value is unused and the wait has no limit.
    const timespec deadline = detail::deadlineAfter(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        // Must come before the state is read, or set() could miss this waiter and not wake it.
        word(block->sleepers).fetch_add(1);
        int rc = 0;
        if (word(block->state).load() == 0) {
            rc = detail::futexWaitUntil(&block->state, 0, timeoutMs < 0 ? nullptr : &deadline);
        }
        word(block->sleepers).fetch_sub(1);
        // Tried before rc is examined, so a signal that arrives just at the deadline still counts.
        // A woken waiter can also find the signal already taken, and then goes round again.
        if (takeSignal(block)) {
            return WaitResult::Signaled;
        }
        if (rc == ETIMEDOUT) {
            return WaitResult::Timeout;
        }
        if (rc != 0 && rc != EINTR) {
            return WaitResult::Failed;
        }
    }
}

}  // namespace platform
