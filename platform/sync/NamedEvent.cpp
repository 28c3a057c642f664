#include "platform/sync/NamedEvent.h"

#include <cerrno>

#include "platform/sync/SharedSyncBlock.h"

namespace platform {

using detail::SharedSyncBlock;

namespace {

SharedSyncBlock* blockOf(const std::unique_ptr<SharedSection>& section) {
    return static_cast<SharedSyncBlock*>(section->data());
}

std::string eventSectionName(std::string_view name) {
    return std::string(name) + ".event";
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
            detail::initSharedSyncBlock(block);
            block->manualReset = manualReset ? 1 : 0;
            block->signaled = initiallySet ? 1 : 0;
        },
        accessMode);
    if (!opened.section) {
        return {nullptr, opened.error, false};
    }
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
    const int rc = detail::lockSharedSyncBlock(block);
    if (rc != 0 && rc != EOWNERDEAD) {
        return false;
    }
    block->signaled = 1;
    if (block->manualReset) {
        pthread_cond_broadcast(&block->cond);
    } else {
        pthread_cond_signal(&block->cond);
    }
    pthread_mutex_unlock(&block->mutex);
    return true;
}

bool NamedEvent::reset() {
    SharedSyncBlock* block = blockOf(section_);
    const int rc = detail::lockSharedSyncBlock(block);
    if (rc != 0 && rc != EOWNERDEAD) {
        return false;
    }
    block->signaled = 0;
    pthread_mutex_unlock(&block->mutex);
    return true;
}

bool NamedEvent::isSet() const {
    SharedSyncBlock* block = blockOf(section_);
    const int rc = detail::lockSharedSyncBlock(block);
    if (rc != 0 && rc != EOWNERDEAD) {
        return false;
    }
    const bool set = block->signaled != 0;
    pthread_mutex_unlock(&block->mutex);
    return set;
}

WaitResult NamedEvent::wait(int timeoutMs) {
    SharedSyncBlock* block = blockOf(section_);
    int rc = detail::lockSharedSyncBlock(block);
    if (rc != 0 && rc != EOWNERDEAD) {
        return WaitResult::Failed;
    }
    const timespec deadline = detail::deadlineAfter(timeoutMs < 0 ? 0 : timeoutMs);
    WaitResult result = WaitResult::Signaled;
    while (block->signaled == 0) {
        if (timeoutMs == 0) {
            result = WaitResult::Timeout;
            break;
        }
        rc = timeoutMs < 0 ? pthread_cond_wait(&block->cond, &block->mutex)
                           : pthread_cond_timedwait(&block->cond, &block->mutex, &deadline);
        if (rc == EOWNERDEAD) {
            pthread_mutex_consistent(&block->mutex);
        } else if (rc == ETIMEDOUT) {
            result = block->signaled != 0 ? WaitResult::Signaled : WaitResult::Timeout;
            break;
        } else if (rc != 0) {
            result = WaitResult::Failed;
            break;
        }
    }
    if (result == WaitResult::Signaled && block->manualReset == 0) {
        block->signaled = 0;
    }
    pthread_mutex_unlock(&block->mutex);
    return result;
}

}  // namespace platform
