#pragma once

#include <cstdint>
#include <string>

#include "platform/com/Unknown.h"
#include "platform/dshow/MediaType.h"

// The interfaces through which a capture client drives a source filter:
// filter state, pins and their connection, samples and their allocator,
// stream configuration (format listing and selection) and pin properties.
// Result codes keep their Windows numbers where clients compare them.
namespace platform::dshow {

using com::HResult;
using com::IUnknown;

inline constexpr HResult kNoMoreItems = 0x00040103;  // VFW_S_NO_MORE_ITEMS
inline constexpr HResult kAlreadyConnected = static_cast<HResult>(0x80040204u);
inline constexpr HResult kNoAcceptableTypes = static_cast<HResult>(0x80040207u);
inline constexpr HResult kNotConnected = static_cast<HResult>(0x80040209u);
inline constexpr HResult kNotCommitted = static_cast<HResult>(0x80040211u);
inline constexpr HResult kSizeNotSet = static_cast<HResult>(0x80040212u);
inline constexpr HResult kBuffersOutstanding = static_cast<HResult>(0x80040215u);
inline constexpr HResult kTypeNotAccepted = static_cast<HResult>(0x8004022Au);
inline constexpr HResult kNotStopped = static_cast<HResult>(0x80040224u);
inline constexpr HResult kPropSetUnsupported = static_cast<HResult>(0x80070492u);
inline constexpr HResult kPropIdUnsupported = static_cast<HResult>(0x80070490u);

inline constexpr com::Guid kIidBaseFilter =
    makeGuid(0x56A86895, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
inline constexpr com::Guid kIidPin =
    makeGuid(0x56A86891, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
inline constexpr com::Guid kIidMemInputPin =
    makeGuid(0x56A8689D, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
inline constexpr com::Guid kIidMediaSample =
    makeGuid(0x56A8689A, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
inline constexpr com::Guid kIidMemAllocator =
    makeGuid(0x56A8689C, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
inline constexpr com::Guid kIidQualityControl =
    makeGuid(0x56A868A5, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
inline constexpr com::Guid kIidAmStreamConfig =
    makeGuid(0xC6E13340, 0x30AC, 0x11D0, 0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56);
inline constexpr com::Guid kIidKsPropertySet =
    makeGuid(0x31EFAC30, 0x515C, 0x11D0, 0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93);

// Property set of pins and its one property, the pin category.
inline constexpr com::Guid kPropSetPin =
    makeGuid(0x9B00F101, 0x1567, 0x11D1, 0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5);
inline constexpr std::uint32_t kPropertyPinCategory = 0;
inline constexpr std::uint32_t kPropertySupportGet = 1;
inline constexpr com::Guid kPinCategoryCapture =
    makeGuid(0xFB6C4281, 0x0353, 0x11D1, 0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);

enum class FilterState { Stopped = 0, Paused = 1, Running = 2 };
enum class PinDirection { Input = 0, Output = 1 };

struct AllocatorProperties {
    std::int32_t cBuffers = 0;
    std::int32_t cbBuffer = 0;
    std::int32_t cbAlign = 0;
    std::int32_t cbPrefix = 0;
};

class IMediaSample : public IUnknown {
public:
    virtual HResult getPointer(std::uint8_t** out) = 0;
    virtual std::int32_t getSize() = 0;
    virtual HResult setActualDataLength(std::int32_t length) = 0;
    virtual std::int32_t getActualDataLength() = 0;
    // Times in 100-ns units; null pointers clear the times.
    virtual HResult setTime(const std::int64_t* start, const std::int64_t* stop) = 0;
    virtual HResult getTime(std::int64_t* start, std::int64_t* stop) = 0;
    virtual HResult setSyncPoint(bool syncPoint) = 0;
    virtual bool isSyncPoint() = 0;

protected:
    ~IMediaSample() = default;
};

class IMemAllocator : public IUnknown {
public:
    virtual HResult setProperties(const AllocatorProperties& request,
                                  AllocatorProperties* actual) = 0;
    virtual HResult getProperties(AllocatorProperties* out) = 0;
    virtual HResult commit() = 0;
    virtual HResult decommit() = 0;
    // Blocks until a sample is free; kNotCommitted when decommitted.
    virtual HResult getBuffer(IMediaSample** out) = 0;

protected:
    ~IMemAllocator() = default;
};

class IMemInputPin : public IUnknown {
public:
    // Called on the source's streaming thread with each filled sample; the
    // sample returns to its allocator when the last reference is released.
    virtual HResult receive(IMediaSample* sample) = 0;
    // The allocator whose samples the source should fill (the receiver's
    // own buffers, so a sample reaches it without a copy); an added
    // reference, or kNotImplemented when the source uses an allocator of
    // its own.
    virtual HResult getAllocator(IMemAllocator** out) {
        if (out != nullptr) {
            *out = nullptr;
        }
        return com::kNotImplemented;
    }

protected:
    ~IMemInputPin() = default;
};

class IBaseFilter;

class IPin : public IUnknown {
public:
    // Output pins: connect to `receiver`, with `type` when given, otherwise
    // with the first of the pin's own types that both sides accept.
    virtual HResult connect(IPin* receiver, const MediaType* type) = 0;
    // Input pins: accept a connection from `connector` with `type`.
    virtual HResult receiveConnection(IPin* connector, const MediaType& type) = 0;
    virtual HResult disconnect() = 0;
    virtual HResult connectedTo(IPin** out) = 0;
    virtual HResult connectionMediaType(MediaType* out) = 0;
    virtual HResult queryDirection(PinDirection* out) = 0;
    virtual std::string queryId() = 0;
    virtual HResult queryAccept(const MediaType& type) = 0;
    // The pin's preferred types by position; kNoMoreItems past the end.
    virtual HResult mediaTypeAt(int position, MediaType* out) = 0;
    virtual HResult endOfStream() = 0;

protected:
    ~IPin() = default;
};

class IBaseFilter : public IUnknown {
public:
    virtual HResult getClassId(com::Guid* out) = 0;
    virtual HResult stop() = 0;
    virtual HResult pause() = 0;
    virtual HResult run(std::int64_t startTime) = 0;
    virtual HResult getState(std::uint32_t timeoutMs, FilterState* out) = 0;
    virtual int pinCount() = 0;
    // An added reference to pin `index`, or kInvalidArg.
    virtual HResult pinAt(int index, IPin** out) = 0;

protected:
    ~IBaseFilter() = default;
};

struct Quality {
    int type = 0;
    long proportion = 0;
    std::int64_t late = 0;
    std::int64_t timeStamp = 0;
};

class IQualityControl : public IUnknown {
public:
    virtual HResult notify(IBaseFilter* sender, const Quality& quality) = 0;

protected:
    ~IQualityControl() = default;
};

class IAMStreamConfig : public IUnknown {
public:
    virtual HResult setFormat(const MediaType* type) = 0;
    // A newly allocated copy; free it with deleteMediaType().
    virtual HResult getFormat(MediaType** out) = 0;
    virtual HResult getNumberOfCapabilities(int* count, int* size) = 0;
    // `caps` points to a VideoStreamConfigCaps (128 bytes).
    virtual HResult getStreamCaps(int index, MediaType** type, std::uint8_t* caps) = 0;

protected:
    ~IAMStreamConfig() = default;
};

class IKsPropertySet : public IUnknown {
public:
    virtual HResult set(const com::Guid& set, std::uint32_t id, void* instanceData,
                        std::uint32_t instanceSize, void* data, std::uint32_t dataSize) = 0;
    virtual HResult get(const com::Guid& set, std::uint32_t id, void* instanceData,
                        std::uint32_t instanceSize, void* data, std::uint32_t dataSize,
                        std::uint32_t* returned) = 0;
    virtual HResult querySupported(const com::Guid& set, std::uint32_t id,
                                   std::uint32_t* support) = 0;

protected:
    ~IKsPropertySet() = default;
};

// Media types handed out by getFormat/getStreamCaps are freed with this.
inline void deleteMediaType(MediaType* type) {
    delete type;
}

}  // namespace platform::dshow
