#pragma once

#include <chrono>

#include "platform/registry/RegistryStore.h"

// Notice of changes to the registry store, for a process that shows
// something the registry names (the change notification of the registry):
// wait() returns when a hive file of the store's user or machine folder was
// written or replaced. A folder that is missing is created (privately) when
// possible; one that cannot be watched is left out.
//
// Threads: wait() on one thread; wake() from any thread.
namespace platform {

class RegistryWatch {
public:
    explicit RegistryWatch(const RegistryStore& store);
    ~RegistryWatch();
    RegistryWatch(const RegistryWatch&) = delete;
    RegistryWatch& operator=(const RegistryWatch&) = delete;

    // True when at least one folder is watched.
    bool watching() const { return watches_ > 0; }
    // True on a change; false after `timeout` or when woken.
    bool wait(std::chrono::milliseconds timeout);
    // Ends a wait() at once (and every later one).
    void wake();

private:
    int inotify_ = -1;
    int wakeFd_ = -1;
    int watches_ = 0;
};

}  // namespace platform
