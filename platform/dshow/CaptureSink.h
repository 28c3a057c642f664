#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/dshow/Interfaces.h"

// The input side of a capture client: an input pin that a source filter's
// output pin connects to, and that hands every delivered sample to a
// callback on the source's streaming thread.
//
// Threads: receive() and endOfStream() run on the source's streaming
// thread; the rest on the client's thread. waitForEndOfStream() may be
// called from any thread.
namespace platform::dshow {

class CaptureSink final : public IPin, public IMemInputPin {
public:
    struct SampleView {
        const std::uint8_t* data = nullptr;
        std::int32_t length = 0;
        std::int32_t bufferSize = 0;
        std::int64_t start = 0;
        std::int64_t stop = 0;
        bool hasTime = false;
        bool syncPoint = false;
    };
    // Decides whether a proposed type is accepted (null: accept any).
    using Acceptor = std::function<bool(const MediaType&)>;
    // Returns false to refuse the sample (which stops the source's stream).
    using Receiver = std::function<bool(const MediaType&, const SampleView&)>;

    // One reference held by the caller.
    static CaptureSink* create(Acceptor accept, Receiver receiver);

    HResult queryInterface(const com::Guid& iid, void** out) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;

    HResult connect(IPin* receiver, const MediaType* type) override;
    HResult receiveConnection(IPin* connector, const MediaType& type) override;
    HResult disconnect() override;
    HResult connectedTo(IPin** out) override;
    HResult connectionMediaType(MediaType* out) override;
    HResult queryDirection(PinDirection* out) override;
    std::string queryId() override;
    HResult queryAccept(const MediaType& type) override;
    HResult mediaTypeAt(int position, MediaType* out) override;
    HResult endOfStream() override;

    HResult receive(IMediaSample* sample) override;
    HResult getAllocator(IMemAllocator** out) override;

    // The allocator to offer the source (samples in the receiver's own
    // buffers); none by default. Set before the connection.
    void setAllocator(IMemAllocator* allocator);

    bool endOfStreamSeen();
    // Waits up to `timeoutMs` for end-of-stream; true when it came.
    bool waitForEndOfStream(int timeoutMs);

private:
    CaptureSink(Acceptor accept, Receiver receiver)
        : accept_(std::move(accept)), receiver_(std::move(receiver)) {}
    ~CaptureSink();

    std::atomic<std::uint32_t> refs_{1};
    const Acceptor accept_;
    const Receiver receiver_;

    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_:
    IPin* connector_ = nullptr;  // not owned: the source pin outlives the connection
    MediaType type_;
    bool endOfStream_ = false;
    IMemAllocator* allocator_ = nullptr;  // one reference held
};

}  // namespace platform::dshow
