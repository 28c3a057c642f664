/*
 * Receives a source's stream: the source's pin connects through receiveConnection(), then pushes
 * samples into receive(), which describes each one in a SampleView for the client's callback.
 * endOfStream() sets a flag and wakes the threads in waitForEndOfStream(). mutex_ guards the
 * connection, its type, the allocator and that flag, but both client callbacks run without it. The
 * object lives by its reference count, starting at the one reference create() hands out.
 */
#include "platform/dshow/CaptureSink.h"

#include <chrono>

namespace platform::dshow {

CaptureSink* CaptureSink::create(Acceptor accept, Receiver receiver) {
    return new CaptureSink(std::move(accept), std::move(receiver));
}

CaptureSink::~CaptureSink() {
    if (allocator_ != nullptr) {
        allocator_->release();
    }
}

// The new reference is taken before the old one is dropped, so setting the same allocator again
// cannot bring its count to zero. Null withdraws the offer.
void CaptureSink::setAllocator(IMemAllocator* allocator) {
    if (allocator != nullptr) {
        allocator->addRef();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (allocator_ != nullptr) {
        allocator_->release();
    }
    allocator_ = allocator;
}

HResult CaptureSink::getAllocator(IMemAllocator** out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    *out = allocator_;
    if (allocator_ == nullptr) {
        return com::kNotImplemented;
    }
    // The caller's reference is added under the lock, before setAllocator() could release this
    // allocator.
    allocator_->addRef();
    return com::kOk;
}

HResult CaptureSink::queryInterface(const com::Guid& iid, void** out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    // Both base interfaces derive from IUnknown separately, so the IPin side serves as the one
    // identity for kIidUnknown.
    if (iid == com::kIidUnknown || iid == kIidPin) {
        addRef();
        *out = static_cast<IPin*>(this);
        return com::kOk;
    }
    if (iid == kIidMemInputPin) {
        addRef();
        *out = static_cast<IMemInputPin*>(this);
        return com::kOk;
    }
    *out = nullptr;
    return com::kNoInterface;
}

std::uint32_t CaptureSink::addRef() {
    return ++refs_;
}

std::uint32_t CaptureSink::release() {
    // The count is kept in a local because no member may be touched after the delete.
    const std::uint32_t left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HResult CaptureSink::connect(IPin* /*receiver*/, const MediaType* /*type*/) {
    return com::kUnexpected;  // an input pin is connected to, it does not connect
}

HResult CaptureSink::receiveConnection(IPin* connector, const MediaType& type) {
    if (connector == nullptr) {
        return com::kPointer;
    }
    // The type is judged first, so a refused type gives kTypeNotAccepted even while another pin is
    // connected.
    if (accept_ && !accept_(type)) {
        return kTypeNotAccepted;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (connector_ != nullptr) {
        return kAlreadyConnected;
    }
    connector_ = connector;
    type_ = type;
    // Cleared so that a reconnected sink does not report the end of its previous stream.
    endOfStream_ = false;
    return com::kOk;
}

HResult CaptureSink::disconnect() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connector_ == nullptr) {
        return com::kFalse;
    }
    // type_ stays, so connectionMediaType() still fills in the last type while it returns
    // kNotConnected.
    connector_ = nullptr;
    return com::kOk;
}

HResult CaptureSink::connectedTo(IPin** out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    *out = connector_;
    if (connector_ == nullptr) {
        return kNotConnected;
    }
    connector_->addRef();
    return com::kOk;
}

HResult CaptureSink::connectionMediaType(MediaType* out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    *out = type_;
    return connector_ != nullptr ? com::kOk : kNotConnected;
}

HResult CaptureSink::queryDirection(PinDirection* out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    *out = PinDirection::Input;
    return com::kOk;
}

std::string CaptureSink::queryId() {
    return "Capture";
}

HResult CaptureSink::queryAccept(const MediaType& type) {
    return !accept_ || accept_(type) ? com::kOk : com::kFalse;
}

HResult CaptureSink::mediaTypeAt(int /*position*/, MediaType* /*out*/) {
    return kNoMoreItems;
}

HResult CaptureSink::endOfStream() {
    {
        // Setting the flag under the lock keeps a waiter from missing the wake-up between its test
        // and its sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        endOfStream_ = true;
    }
    changed_.notify_all();
    return com::kOk;
}

HResult CaptureSink::receive(IMediaSample* sample) {
    if (sample == nullptr) {
        return com::kPointer;
    }
    // The type is copied so that the lock is free during the callback, which may then call back
    // into this sink.
    MediaType type;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        type = type_;
    }
    SampleView view;
    std::uint8_t* data = nullptr;
    if (com::failed(sample->getPointer(&data))) {
        return com::kFail;
    }
    view.data = data;
    view.length = sample->getActualDataLength();
    view.bufferSize = sample->getSize();
    // A sample without times answers kNoMoreItems, a success code, so only an exact kOk counts as
    // having times.
    view.hasTime = sample->getTime(&view.start, &view.stop) == com::kOk;
    view.syncPoint = sample->isSyncPoint();
    if (receiver_ && !receiver_(type, view)) {
        return com::kFalse;
    }
    return com::kOk;
}

bool CaptureSink::endOfStreamSeen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return endOfStream_;
}

bool CaptureSink::waitForEndOfStream(int timeoutMs) {
    // Returns at once if the flag is already set, and false if the timeout passes first; the
    // predicate filters out spurious wake-ups.
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return endOfStream_; });
}

}  // namespace platform::dshow
