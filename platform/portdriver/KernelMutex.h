#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A kernel mutex (KeInitializeMutex): recursive for its owner, waited on at
// PASSIVE or APC level only (checked). wait(0) only tries.
// Threads: any thread; release() by the owner.
namespace platform::portdriver {

class KernelMutex {
public:
    KernelMutex() = default;
    KernelMutex(const KernelMutex&) = delete;
    KernelMutex& operator=(const KernelMutex&) = delete;

    // timeoutMs < 0: without limit. True when the caller now owns it.
    bool wait(int timeoutMs);
    void release();

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;  // guarded by mutex_
    int depth_ = 0;          // guarded by mutex_
};

}  // namespace platform::portdriver
