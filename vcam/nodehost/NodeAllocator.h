#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/dshow/Interfaces.h"
#include "platform/pipewire/VideoSourceNode.h"

// The sample allocator a capture sink offers the camera filter when the
// pictures go to a PipeWire camera node: every sample is a buffer of the
// node, so the filter converts the camera section straight into what the
// node's clients map (one copy, the filter's own). deliver() hands the
// filled sample's buffer to the clients; a sample released undelivered
// goes back to the node unused.
//
// Threads: getBuffer(), deliver() and the samples' release on the filter's
// streaming thread; commit/decommit on the controlling thread.
namespace vcam::nodehost {

namespace dshow = platform::dshow;
namespace pw = platform::pipewire;

class NodeAllocator final : public dshow::IMemAllocator {
public:
    // One reference held by the caller; the node outlives the allocator's
    // use (the filter is stopped before the node goes).
    static NodeAllocator* create(pw::VideoSourceNode& node);

    dshow::HResult queryInterface(const platform::com::Guid& iid, void** out) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;

    dshow::HResult setProperties(const dshow::AllocatorProperties& request,
                                 dshow::AllocatorProperties* actual) override;
    dshow::HResult getProperties(dshow::AllocatorProperties* out) override;
    dshow::HResult commit() override;
    dshow::HResult decommit() override;
    // Blocks until the node has a free buffer; kNotCommitted once
    // decommitted.
    dshow::HResult getBuffer(dshow::IMediaSample** out) override;

    // Sends the sample whose data starts at `data` to the node's clients.
    void deliver(const std::uint8_t* data, std::int32_t length);
    std::uint64_t delivered() const { return delivered_.load(); }

private:
    class Sample;
    explicit NodeAllocator(pw::VideoSourceNode& node) : node_(node) {}
    ~NodeAllocator() = default;
    void sampleReleased(Sample* sample);

    std::atomic<std::uint32_t> refs_{1};
    pw::VideoSourceNode& node_;
    std::atomic<std::uint64_t> delivered_{0};

    std::mutex mutex_;
    std::condition_variable decommitted_;
    // Guarded by mutex_:
    dshow::AllocatorProperties properties_;
    bool committed_ = false;
    Sample* outstanding_ = nullptr;  // the one sample being filled
};

}  // namespace vcam::nodehost
