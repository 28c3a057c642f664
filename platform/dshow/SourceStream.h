#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/com/Unknown.h"
#include "platform/dshow/Interfaces.h"

// Base of a source filter's output pin with its streaming thread. The
// thread is started when the filter leaves Stopped and runs:
// onThreadCreate(); then, until stopped, take a sample from the allocator,
// fillBuffer() it and deliver it to the connected input pin; finally
// onThreadDestroy(). fillBuffer() returning kFalse ends the stream
// (end-of-stream is delivered); a failure ends it too.
//
// Reference counting goes to the owning filter: a pin lives as long as its
// filter.
//
// Threads: connect/disconnect and the media-type queries run on the
// client's threads while the filter is stopped; fillBuffer and the thread
// hooks run on the pin's streaming thread ("src-pin"). The current media
// type changes only while the filter is stopped.
namespace platform::dshow {

class SourceFilter;

class SourceStream : public IPin, public IQualityControl {
public:
    // Adds itself to `filter`. `*hr` is left as given (kOk) unless the base
    // fails.
    SourceStream(HResult* hr, SourceFilter* filter, std::string pinName);
    SourceStream(const SourceStream&) = delete;
    SourceStream& operator=(const SourceStream&) = delete;
    virtual ~SourceStream();

    // IUnknown (forwarded to the filter for reference counting).
    HResult queryInterface(const com::Guid& iid, void** out) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;

    // IPin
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

    // IQualityControl
    HResult notify(IBaseFilter* sender, const Quality& quality) override;

    // To be provided by the derived pin.
    virtual HResult fillBuffer(IMediaSample* sample) = 0;
    virtual HResult checkMediaType(const MediaType* type) = 0;
    virtual HResult getMediaType(int position, MediaType* type) = 0;
    virtual HResult decideBufferSize(IMemAllocator* allocator, AllocatorProperties* request) = 0;
    // Makes `type` the current media type.
    virtual HResult setMediaType(const MediaType* type);
    virtual HResult onThreadCreate() { return com::kOk; }
    virtual HResult onThreadDestroy() { return com::kOk; }

    // Called by the filter on leaving and entering Stopped.
    HResult active();
    HResult inactive();
    bool isConnected();
    const MediaType& currentMediaType() const { return mediaType_; }

protected:
    // The pin's own interface lookup (IPin, IQualityControl, IUnknown);
    // derived pins extend it.
    virtual HResult pinQueryInterface(const com::Guid& iid, void** out);

    // For fillBuffer's pacing: sleeps up to `duration`, returning early
    // (false) when the stream is being stopped.
    bool sleepUnlessStopping(std::chrono::milliseconds duration);

    SourceFilter* const filter_;
    // Changed only while stopped (see Threads).
    MediaType mediaType_;

private:
    HResult tryConnection(IPin* receiver, const MediaType& type);
    void streamingLoop();

    const std::string name_;
    std::mutex connectionMutex_;
    // Guarded by connectionMutex_ (read by the streaming thread, which runs
    // only while the connection cannot change):
    com::ComPtr<IPin> connected_;
    com::ComPtr<IMemInputPin> input_;
    com::ComPtr<IMemAllocator> allocator_;

    std::thread thread_;  // started by active(), joined by inactive()
    std::atomic<bool> stopRequested_{false};
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;  // wakes sleepUnlessStopping()
};

}  // namespace platform::dshow
