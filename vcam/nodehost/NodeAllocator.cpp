/*
 * Lends a PipeWire node's frames to the camera filter as media samples, so the filter writes
 * straight into the node's buffers. getBuffer() dequeues a frame and wraps it in a Sample,
 * deliver() finds that sample by its data address and queues the frame for the clients, and the
 * sample's last release returns an undelivered frame empty. The allocator must be committed before
 * getBuffer() yields anything. The mutex guards the properties, the committed flag and the pointer
 * to the current sample, and is not held during calls into the node.
 */
#include "vcam/nodehost/NodeAllocator.h"

#include <chrono>

namespace vcam::nodehost {

namespace com = platform::com;

// One dequeued frame under COM reference counting. Its first reference belongs to whoever called
// getBuffer(), and it holds a reference on the allocator, so the allocator outlives every sample
// it handed out.
class NodeAllocator::Sample final : public dshow::IMediaSample {
public:
    Sample(NodeAllocator* owner, const pw::VideoSourceNode::Frame& frame)
        : owner_(owner), frame_(frame) {
        owner_->addRef();
    }

    dshow::HResult queryInterface(const com::Guid& iid, void** out) override {
        if (out == nullptr) {
            return com::kPointer;
        }
        if (iid == com::kIidUnknown || iid == dshow::kIidMediaSample) {
            addRef();
            *out = static_cast<dshow::IMediaSample*>(this);
            return com::kOk;
        }
        *out = nullptr;
        return com::kNoInterface;
    }
    std::uint32_t addRef() override { return ++refs_; }
    // The order matters at zero: sampleReleased() still reads the frame and `sent`, so it precedes
    // the delete. The owner is copied to a local because the member dies with the sample, and it
    // is released last since that may destroy the allocator.
    std::uint32_t release() override {
        const std::uint32_t left = --refs_;
        if (left == 0) {
            NodeAllocator* owner = owner_;
            owner->sampleReleased(this);
            delete this;
            owner->release();
        }
        return left;
    }
    dshow::HResult getPointer(std::uint8_t** out) override {
        if (out == nullptr) {
            return com::kPointer;
        }
        *out = frame_.data;
        return com::kOk;
    }
    std::int32_t getSize() override { return static_cast<std::int32_t>(frame_.capacity); }
    dshow::HResult setActualDataLength(std::int32_t length) override {
        if (length < 0 || static_cast<std::size_t>(length) > frame_.capacity) {
            return com::kInvalidArg;
        }
        actual_ = length;
        return com::kOk;
    }
    std::int32_t getActualDataLength() override { return actual_; }
    // Both times must be given; if either pointer is null the sample counts as untimed and
    // getTime() answers kNoMoreItems.
    dshow::HResult setTime(const std::int64_t* start, const std::int64_t* stop) override {
        hasTime_ = start != nullptr && stop != nullptr;
        start_ = hasTime_ ? *start : 0;
        stop_ = hasTime_ ? *stop : 0;
        return com::kOk;
    }
    dshow::HResult getTime(std::int64_t* start, std::int64_t* stop) override {
        if (!hasTime_) {
            return dshow::kNoMoreItems;
        }
        if (start != nullptr) {
            *start = start_;
        }
        if (stop != nullptr) {
            *stop = stop_;
        }
        return com::kOk;
    }
    dshow::HResult setSyncPoint(bool syncPoint) override {
        syncPoint_ = syncPoint;
        return com::kOk;
    }
    bool isSyncPoint() override { return syncPoint_; }

    pw::VideoSourceNode::Frame& frame() { return frame_; }
    // Set once deliver() has queued the frame, so that the final release does not queue it a
    // second time.
    bool sent = false;

private:
    ~Sample() = default;
    std::atomic<std::uint32_t> refs_{1};
    NodeAllocator* owner_;
    pw::VideoSourceNode::Frame frame_;
    std::int32_t actual_ = 0;
    bool hasTime_ = false;
    std::int64_t start_ = 0;
    std::int64_t stop_ = 0;
    bool syncPoint_ = false;
};

NodeAllocator* NodeAllocator::create(pw::VideoSourceNode& node) {
    return new NodeAllocator(node);
}

dshow::HResult NodeAllocator::queryInterface(const com::Guid& iid, void** out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    if (iid == com::kIidUnknown || iid == dshow::kIidMemAllocator) {
        addRef();
        *out = static_cast<dshow::IMemAllocator*>(this);
        return com::kOk;
    }
    *out = nullptr;
    return com::kNoInterface;
}

std::uint32_t NodeAllocator::addRef() {
    return ++refs_;
}

std::uint32_t NodeAllocator::release() {
    const std::uint32_t left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

// Only records the request, raising a buffer count below 1 to 1: asking for 0 buffers reports 1.
// Refused while committed.
dshow::HResult NodeAllocator::setProperties(const dshow::AllocatorProperties& request,
                                            dshow::AllocatorProperties* actual) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (committed_) {
        return com::kUnexpected;
    }
    // The buffers are the node's; they hold at least one picture of the
    // format the node's client agreed on, which is the filter's.
    properties_ = request;
    if (properties_.cBuffers < 1) {
        properties_.cBuffers = 1;
    }
    if (actual != nullptr) {
        *actual = properties_;
    }
    return com::kOk;
}

dshow::HResult NodeAllocator::getProperties(dshow::AllocatorProperties* out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    *out = properties_;
    return com::kOk;
}

dshow::HResult NodeAllocator::commit() {
    std::lock_guard<std::mutex> lock(mutex_);
    committed_ = true;
    return com::kOk;
}

dshow::HResult NodeAllocator::decommit() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        committed_ = false;
    }
    // Cuts short the 20 ms pause in getBuffer(). A call that is inside dequeue() at this moment
    // sees the change only after dequeue() returns.
    decommitted_.notify_all();
    return com::kOk;
}

dshow::HResult NodeAllocator::getBuffer(dshow::IMediaSample** out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    *out = nullptr;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!committed_) {
                return dshow::kNotCommitted;
            }
        }
        pw::VideoSourceNode::Frame frame;
        if (node_.dequeue(&frame, std::chrono::milliseconds(100))) {
            auto* sample = new Sample(this, frame);
            std::lock_guard<std::mutex> lock(mutex_);
            // A plain pointer without a reference; sampleReleased() clears it before the sample is
            // deleted.
            outstanding_ = sample;
            *out = sample;
            return com::kOk;
        }
        // No client streams (it is going away) or every buffer is out: wait
        // for a decommit before asking again.
        std::unique_lock<std::mutex> lock(mutex_);
        decommitted_.wait_for(lock, std::chrono::milliseconds(20), [&] { return !committed_; });
    }
}

// Data that does not start at the current sample's address is ignored and not counted. The caller
// must keep the sample referenced until this returns, because the lock is dropped before the frame
// is queued. A negative length is sent as 0.
void NodeAllocator::deliver(const std::uint8_t* data, std::int32_t length) {
    Sample* sample = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (outstanding_ == nullptr || outstanding_->frame().data != data) {
            return;
        }
        sample = outstanding_;
    }
    node_.queue(&sample->frame(), static_cast<std::size_t>(length > 0 ? length : 0), true);
    sample->sent = true;
    ++delivered_;
}

void NodeAllocator::sampleReleased(Sample* sample) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Compared first, because a later getBuffer() may already have stored a newer sample here,
        // which must stay findable for deliver().
        if (outstanding_ == sample) {
            outstanding_ = nullptr;
        }
    }
    if (!sample->sent) {
        node_.queue(&sample->frame(), 0, false);
    }
}

}  // namespace vcam::nodehost
