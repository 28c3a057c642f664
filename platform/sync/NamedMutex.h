#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/shm/SharedSection.h"
#include "platform/sync/WaitResult.h"

// A named mutex shared between processes of either bitness. It is not
// recursive. When its owner (a thread) dies holding it, the next lock() owns
// it and reports Abandoned.
//
// Lifecycle: like SharedSection. Threads: lock() and unlock() must be called
// by the same thread.
namespace platform {

class NamedMutex {
public:
    struct OpenResult {
        std::unique_ptr<NamedMutex> mutex;
        std::uint32_t error = 0;
        bool created = false;
    };

    // `accessMode`: permission bits when this call creates the mutex (see
    // SharedSection::createOrOpen).
    static OpenResult createOrOpen(std::string_view name, std::uint32_t accessMode = 0600);
    static OpenResult openExisting(std::string_view name);

    // Signaled or Abandoned: the caller owns the mutex and must unlock() it.
    WaitResult lock(int timeoutMs);
    bool unlock();

private:
    explicit NamedMutex(std::unique_ptr<SharedSection> section);
    std::unique_ptr<SharedSection> section_;
};

}  // namespace platform
