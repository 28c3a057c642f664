/*
 * Connects an output pin to a receiver and pushes samples to it from a thread of its own.
 * connect() settles on a media type, and tryConnection() stores the receiver, its input interface
 * and an allocator together under connectionMutex_. active() commits that allocator and starts
 * streamingLoop(), which copies the three pointers once and then cycles through getBuffer(),
 * fillBuffer() and receive(). inactive() raises stopRequested_, wakes a pacing sleep or a wait for
 * a sample, and joins the thread.
 */
#include "platform/dshow/SourceStream.h"

#include <pthread.h>

#include "platform/dshow/MemoryAllocator.h"
#include "platform/dshow/SourceFilter.h"

namespace platform::dshow {

SourceStream::SourceStream(HResult* /*hr*/, SourceFilter* filter, std::string pinName)
    : filter_(filter), name_(std::move(pinName)) {
    filter_->addPin(this);
}

SourceStream::~SourceStream() {
    inactive();
}

HResult SourceStream::queryInterface(const com::Guid& iid, void** out) {
    return pinQueryInterface(iid, out);
}

HResult SourceStream::pinQueryInterface(const com::Guid& iid, void** out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    if (iid == com::kIidUnknown || iid == kIidPin) {
        addRef();
        *out = static_cast<IPin*>(this);
        return com::kOk;
    }
    // The cast matters: the two bases sit at different addresses within the object, and the void
    // pointer must hold the one the caller will use.
    if (iid == kIidQualityControl) {
        addRef();
        *out = static_cast<IQualityControl*>(this);
        return com::kOk;
    }
    *out = nullptr;
    return com::kNoInterface;
}

std::uint32_t SourceStream::addRef() {
    return filter_->addRef();
}

std::uint32_t SourceStream::release() {
    return filter_->release();
}

HResult SourceStream::setMediaType(const MediaType* type) {
    if (type == nullptr) {
        return com::kPointer;
    }
    mediaType_ = *type;
    return com::kOk;
}

// Once receiveConnection() has succeeded, the receiver counts itself as connected, so each later
// failure calls its disconnect() before returning. The members are stored last, under one lock, so
// isConnected() cannot see a half-made connection.
HResult SourceStream::tryConnection(IPin* receiver, const MediaType& type) {
    if (com::failed(checkMediaType(&type))) {
        return kTypeNotAccepted;
    }
    HResult hr = receiver->receiveConnection(this, type);
    if (com::failed(hr)) {
        return hr;
    }
    auto input = com::ComPtr<IMemInputPin>::query(receiver, kIidMemInputPin);
    if (!input) {
        receiver->disconnect();
        return com::kNoInterface;
    }
    // Comes before decideBufferSize(), so that a derived pin can size its buffers from
    // currentMediaType().
    if (hr = setMediaType(&type); com::failed(hr)) {
        receiver->disconnect();
        return hr;
    }
    // The receiver's allocator when it offers one, else a pool of our own.
    com::ComPtr<IMemAllocator> allocator;
    if (com::failed(input->getAllocator(allocator.put())) || !allocator) {
        allocator = com::ComPtr<IMemAllocator>(MemoryAllocator::create());
    }
    AllocatorProperties request;
    if (hr = decideBufferSize(allocator.get(), &request); com::failed(hr)) {
        receiver->disconnect();
        return hr;
    }
    // ComPtr's constructor takes over a reference, as with MemoryAllocator::create() above, so one
    // is added for connected_ to release later.
    receiver->addRef();
    std::lock_guard<std::mutex> lock(connectionMutex_);
    connected_ = com::ComPtr<IPin>(receiver);
    input_ = std::move(input);
    allocator_ = std::move(allocator);
    return com::kOk;
}

HResult SourceStream::connect(IPin* receiver, const MediaType* type) {
    if (receiver == nullptr) {
        return com::kPointer;
    }
    if (filter_->state() != FilterState::Stopped) {
        return kNotStopped;
    }
    if (isConnected()) {
        return kAlreadyConnected;
    }
    if (type != nullptr) {
        return tryConnection(receiver, *type);
    }
    // Offers positions from 0 until getMediaType() returns something other than kOk. A failed
    // attempt of whatever kind moves on to the next type, so its own error is dropped and the
    // caller gets kNoAcceptableTypes.
    for (int position = 0;; ++position) {
        MediaType candidate;
        const HResult hr = getMediaType(position, &candidate);
        if (hr != com::kOk) {
            break;
        }
        if (com::succeeded(tryConnection(receiver, candidate))) {
            return com::kOk;
        }
    }
    return kNoAcceptableTypes;
}

HResult SourceStream::receiveConnection(IPin* /*connector*/, const MediaType& /*type*/) {
    return com::kUnexpected;  // an output pin does not receive connections
}

HResult SourceStream::disconnect() {
    if (filter_->state() != FilterState::Stopped) {
        return kNotStopped;
    }
    com::ComPtr<IPin> connected;
    {
        std::lock_guard<std::mutex> lock(connectionMutex_);
        if (!connected_) {
            return com::kFalse;
        }
        // Moved out so that the receiver is called without connectionMutex_, which is not
        // recursive and would deadlock if the receiver asked this pin about its connection. The
        // local reference keeps the receiver alive through the call.
        connected = std::move(connected_);
        input_.reset();
        allocator_.reset();
    }
    connected->disconnect();
    return com::kOk;
}

HResult SourceStream::connectedTo(IPin** out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    std::lock_guard<std::mutex> lock(connectionMutex_);
    *out = connected_.get();
    if (*out == nullptr) {
        return kNotConnected;
    }
    (*out)->addRef();
    return com::kOk;
}

HResult SourceStream::connectionMediaType(MediaType* out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    if (!isConnected()) {
        *out = MediaType{};
        return kNotConnected;
    }
    *out = mediaType_;
    return com::kOk;
}

HResult SourceStream::queryDirection(PinDirection* out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    *out = PinDirection::Output;
    return com::kOk;
}

std::string SourceStream::queryId() {
    return name_;
}

HResult SourceStream::queryAccept(const MediaType& type) {
    return com::succeeded(checkMediaType(&type)) ? com::kOk : com::kFalse;
}

HResult SourceStream::mediaTypeAt(int position, MediaType* out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    return getMediaType(position, out);
}

HResult SourceStream::endOfStream() {
    return com::kUnexpected;
}

HResult SourceStream::notify(IBaseFilter* /*sender*/, const Quality& /*quality*/) {
    return com::kNotImplemented;
}

bool SourceStream::isConnected() {
    std::lock_guard<std::mutex> lock(connectionMutex_);
    return static_cast<bool>(connected_);
}

HResult SourceStream::active() {
    // A thread that has finished its loop stays joinable until inactive() joins it, and assigning
    // to a joinable std::thread terminates the process.
    if (thread_.joinable()) {
        return com::kOk;
    }
    com::ComPtr<IMemAllocator> allocator;
    {
        std::lock_guard<std::mutex> lock(connectionMutex_);
        if (!connected_) {
            return kNotConnected;
        }
        allocator = allocator_;
    }
    if (const HResult hr = allocator->commit(); com::failed(hr)) {
        return hr;
    }
    // Cleared before the thread starts, or the flag left by the last inactive() would end the loop
    // at its first test.
    stopRequested_ = false;
    thread_ = std::thread([this] { streamingLoop(); });
    return com::kOk;
}

HResult SourceStream::inactive() {
    if (!thread_.joinable()) {
        return com::kOk;
    }
    {
        // Holding stopMutex_ closes the gap between the test and the wait in
        // sleepUnlessStopping(); without it the notification could fall in between and be lost.
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopRequested_ = true;
    }
    stopSignal_.notify_all();
    com::ComPtr<IMemAllocator> allocator;
    {
        // Let go before join(), because a thread that has just started takes the same mutex to
        // copy its pointers.
        std::lock_guard<std::mutex> lock(connectionMutex_);
        allocator = allocator_;
    }
    // Wakes a thread that waits for a free sample.
    if (allocator) {
        allocator->decommit();
    }
    thread_.join();
    return com::kOk;
}

bool SourceStream::sleepUnlessStopping(std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> lock(stopMutex_);
    // wait_for() returns the predicate's value, hence the inversion: 40 ms with no stop gives true
    // after the full time, and a flag already set gives false at once.
    return !stopSignal_.wait_for(lock, duration, [&] { return stopRequested_.load(); });
}

void SourceStream::streamingLoop() {
    pthread_setname_np(pthread_self(), "src-pin");
    com::ComPtr<IMemAllocator> allocator;
    com::ComPtr<IMemInputPin> input;
    com::ComPtr<IPin> connected;
    {
        std::lock_guard<std::mutex> lock(connectionMutex_);
        allocator = allocator_;
        input = input_;
        connected = connected_;
    }
    onThreadCreate();
    bool endOfStreamDue = false;
    while (!stopRequested_) {
        // Declared inside the loop so that this reference is dropped on each pass and the sample
        // can return to the pool before the next getBuffer().
        com::ComPtr<IMediaSample> sample;
        if (com::failed(allocator->getBuffer(sample.put()))) {
            break;
        }
        const HResult hr = fillBuffer(sample.get());
        if (hr == com::kOk) {
            // kFalse from the receiver also means "send no more".
            if (input->receive(sample.get()) != com::kOk) {
                break;
            }
            continue;
        }
        // kFalse: the source has no more data; a failure ends the stream.
        endOfStreamDue = true;
        break;
    }
    // Due only when fillBuffer() ended the stream; after a failed getBuffer(), as decommit()
    // causes, or a refusal by the receiver, the loop leaves without it.
    if (endOfStreamDue) {
        connected->endOfStream();
    }
    onThreadDestroy();
}

}  // namespace platform::dshow
