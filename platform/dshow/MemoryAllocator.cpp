/*
 * A pool of equally sized sample buffers that blocks a caller while all are in use. The order of
 * calls is setProperties(), commit(), then getBuffer(); the last release() of a sample puts it
 * back through returnSample(). all_ owns the samples and free_ lists the idle ones, both under
 * mutex_ together with the properties and the committed flag. Each sample handed out holds a
 * reference to the allocator, so the pool outlives its users.
 */
#include "platform/dshow/MemoryAllocator.h"

#include <algorithm>

namespace platform::dshow {

// A sample whose count reaches zero is not deleted but goes back to its owner, to be handed out
// again with the same memory.
class MemoryAllocator::Sample final : public IMediaSample {
public:
    Sample(MemoryAllocator* owner, std::size_t size) : owner_(owner), bytes_(size) {}

    HResult queryInterface(const com::Guid& iid, void** out) override {
        if (out == nullptr) {
            return com::kPointer;
        }
        if (iid == com::kIidUnknown || iid == kIidMediaSample) {
            addRef();
            *out = static_cast<IMediaSample*>(this);
            return com::kOk;
        }
        *out = nullptr;
        return com::kNoInterface;
    }
    std::uint32_t addRef() override { return ++refs_; }
    std::uint32_t release() override {
        const std::uint32_t left = --refs_;
        if (left == 0) {
            // After this call the sample may already be in another thread's hands, or deleted
            // along with the allocator, so only the local count is used.
            owner_->returnSample(this);
        }
        return left;
    }

    HResult getPointer(std::uint8_t** out) override {
        if (out == nullptr) {
            return com::kPointer;
        }
        *out = bytes_.data();
        return com::kOk;
    }
    std::int32_t getSize() override { return static_cast<std::int32_t>(bytes_.size()); }
    HResult setActualDataLength(std::int32_t length) override {
        // Accepts 0 up to and including the full buffer size; a refused length leaves the old one
        // in place.
        if (length < 0 || static_cast<std::size_t>(length) > bytes_.size()) {
            return com::kInvalidArg;
        }
        actual_ = length;
        return com::kOk;
    }
    std::int32_t getActualDataLength() override { return actual_; }
    HResult setTime(const std::int64_t* start, const std::int64_t* stop) override {
        // Both times are needed; if either pointer is null, the sample counts as having none.
        hasTime_ = start != nullptr && stop != nullptr;
        start_ = hasTime_ ? *start : 0;
        stop_ = hasTime_ ? *stop : 0;
        return com::kOk;
    }
    HResult getTime(std::int64_t* start, std::int64_t* stop) override {
        if (!hasTime_) {
            return kNoMoreItems;  // no time set
        }
        if (start != nullptr) {
            *start = start_;
        }
        if (stop != nullptr) {
            *stop = stop_;
        }
        return com::kOk;
    }
    HResult setSyncPoint(bool syncPoint) override {
        syncPoint_ = syncPoint;
        return com::kOk;
    }
    bool isSyncPoint() override { return syncPoint_; }

    // Called by the pool when the sample is handed out.
    void reuse() {
        // The single reference belongs to the caller of getBuffer(). The buffer's old bytes stay,
        // and the old times are hidden by hasTime_.
        refs_ = 1;
        actual_ = 0;
        hasTime_ = false;
        syncPoint_ = false;
    }

private:
    MemoryAllocator* owner_;
    std::vector<std::uint8_t> bytes_;
    std::atomic<std::uint32_t> refs_{0};
    // Touched only by the holder of the sample.
    std::int32_t actual_ = 0;
    bool hasTime_ = false;
    std::int64_t start_ = 0;
    std::int64_t stop_ = 0;
    bool syncPoint_ = false;
};

MemoryAllocator* MemoryAllocator::create() {
    return new MemoryAllocator();
}

MemoryAllocator::~MemoryAllocator() {
    // Samples that are out hold references, so by now all of them are back and none is in use.
    for (Sample* sample : all_) {
        delete sample;
    }
}

HResult MemoryAllocator::queryInterface(const com::Guid& iid, void** out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    if (iid == com::kIidUnknown || iid == kIidMemAllocator) {
        addRef();
        *out = static_cast<IMemAllocator*>(this);
        return com::kOk;
    }
    *out = nullptr;
    return com::kNoInterface;
}

std::uint32_t MemoryAllocator::addRef() {
    return ++refs_;
}

std::uint32_t MemoryAllocator::release() {
    const std::uint32_t left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HResult MemoryAllocator::setProperties(const AllocatorProperties& request,
                                       AllocatorProperties* actual) {
    if (actual == nullptr) {
        return com::kPointer;
    }
    if (request.cBuffers <= 0 || request.cbBuffer <= 0 || request.cbPrefix != 0) {
        return com::kInvalidArg;
    }
    // The new values are only recorded here; commit() builds the buffers. A committed pool or one
    // with samples still out is refused, so the properties cannot change under a sample in use.
    std::lock_guard<std::mutex> lock(mutex_);
    if (committed_) {
        return kAlreadyConnected;
    }
    if (free_.size() != all_.size()) {
        return kBuffersOutstanding;
    }
    properties_ = request;
    // An alignment of 0 or less is stored and reported as 1.
    properties_.cbAlign = std::max(request.cbAlign, 1);
    *actual = properties_;
    return com::kOk;
}

HResult MemoryAllocator::getProperties(AllocatorProperties* out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    *out = properties_;
    return com::kOk;
}

HResult MemoryAllocator::commit() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (properties_.cBuffers <= 0) {
        return kSizeNotSet;
    }
    if (committed_) {
        return com::kOk;
    }
    // Buffers are rebuilt only if their number or size differs. With four buffers of 100 bytes and
    // a request for four of 200, the counts match but 100 != 200, so all four are replaced. The
    // same request after a decommit() keeps the old ones.
    const bool sizeChanged = all_.size() != static_cast<std::size_t>(properties_.cBuffers) ||
                             (!all_.empty() && all_.front()->getSize() != properties_.cbBuffer);
    if (sizeChanged && free_.size() == all_.size()) {
        for (Sample* sample : all_) {
            delete sample;
        }
        all_.clear();
        free_.clear();
        for (int i = 0; i < properties_.cBuffers; ++i) {
            all_.push_back(new Sample(this, static_cast<std::size_t>(properties_.cbBuffer)));
        }
        free_ = all_;
    }
    committed_ = true;
    return com::kOk;
}

HResult MemoryAllocator::decommit() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        committed_ = false;
    }
    // Every waiter must wake, since each one has to return kNotCommitted. Samples still out remain
    // usable and come back later.
    freed_.notify_all();
    return com::kOk;
}

HResult MemoryAllocator::getBuffer(IMediaSample** out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    *out = nullptr;
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [&] { return !committed_ || !free_.empty(); });
    // Checked before free_ is used, so a decommitted pool hands out nothing even when it has idle
    // samples.
    if (!committed_) {
        return kNotCommitted;
    }
    // The sample returned last is handed out first.
    Sample* sample = free_.back();
    free_.pop_back();
    sample->reuse();
    // A sample that is out keeps the allocator alive.
    addRef();
    *out = sample;
    return com::kOk;
}

// The lock must be gone before release(), which may delete this allocator and its mutex with it.
// That release() pairs with the addRef() in getBuffer().
void MemoryAllocator::returnSample(Sample* sample) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(sample);
    }
    // One returned sample can serve only one waiter.
    freed_.notify_one();
    release();
}

}  // namespace platform::dshow
