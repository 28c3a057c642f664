#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dshow/Interfaces.h"

// A pool of a fixed number of equal sample buffers (the allocator a source
// pin and its receiver agree on). getBuffer() blocks while every sample is
// out; decommit() wakes it with kNotCommitted. A sample goes back to the
// pool when its last reference is released.
//
// Threads: any thread; the pool has its own lock. The allocator stays alive
// while any of its samples is out.
namespace platform::dshow {

class MemoryAllocator final : public IMemAllocator {
public:
    // Returns a new allocator with one reference held by the caller.
    static MemoryAllocator* create();

    HResult queryInterface(const com::Guid& iid, void** out) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;

    HResult setProperties(const AllocatorProperties& request, AllocatorProperties* actual) override;
    HResult getProperties(AllocatorProperties* out) override;
    HResult commit() override;
    HResult decommit() override;
    HResult getBuffer(IMediaSample** out) override;

private:
    class Sample;
    MemoryAllocator() = default;
    ~MemoryAllocator();
    void returnSample(Sample* sample);

    std::atomic<std::uint32_t> refs_{1};

    std::mutex mutex_;
    std::condition_variable freed_;
    // Guarded by mutex_:
    AllocatorProperties properties_;
    bool committed_ = false;
    std::vector<Sample*> all_;
    std::vector<Sample*> free_;
};

}  // namespace platform::dshow
