#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/dshow/SourceStream.h"
#include "vcam/CameraSharedMemory.h"
#include "vcam/FrameConverter.h"
#include "vcam/WriterLiveness.h"

// The camera filter's output pin. It offers the size and rate the desktop
// program published (the header of the camera shared memory) as NV12 and
// YUY2, each with both video header forms, accepts any even size up to
// 4096 (pictures are letterboxed into it), and fills every sample from the
// newest published frame, or the vacant image when the camera is off or no
// writer is alive.
//
// Reading the shared frames: a new frame (by frameSequence) is converted
// from slot A, a repeat from slot B, both inside the frame sequence lock's
// retry loop; this side never writes the slots. A sample whose conversion
// fails is delivered black.
//
// Threads: the client's threads call the media-type and stream
// configuration methods (formatMutex_ guards the format list and current
// size); fillBuffer and the thread hooks run on the streaming thread only,
// which alone touches the "Streaming thread only" members.
namespace vcam {

class VCam;

class VCamStream final : public platform::dshow::SourceStream,
                         public platform::dshow::IAMStreamConfig,
                         public platform::dshow::IKsPropertySet {
public:
    using HResult = platform::com::HResult;
    using Guid = platform::com::Guid;
    using MediaType = platform::dshow::MediaType;

    VCamStream(HResult* hr, VCam* filter);
    ~VCamStream() override;

    // IUnknown, shared by every interface of the pin.
    HResult queryInterface(const Guid& iid, void** out) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;

    // SourceStream
    HResult fillBuffer(platform::dshow::IMediaSample* sample) override;
    HResult checkMediaType(const MediaType* type) override;
    HResult getMediaType(int position, MediaType* type) override;
    HResult decideBufferSize(platform::dshow::IMemAllocator* allocator,
                             platform::dshow::AllocatorProperties* request) override;
    HResult onThreadCreate() override;
    HResult onThreadDestroy() override;
    HResult notify(platform::dshow::IBaseFilter* sender,
                   const platform::dshow::Quality& quality) override;

    // IAMStreamConfig
    HResult setFormat(const MediaType* type) override;
    HResult getFormat(MediaType** out) override;
    HResult getNumberOfCapabilities(int* count, int* size) override;
    HResult getStreamCaps(int index, MediaType** type, std::uint8_t* caps) override;

    // IKsPropertySet
    HResult set(const Guid& set, std::uint32_t id, void* instanceData, std::uint32_t instanceSize,
                void* data, std::uint32_t dataSize) override;
    HResult get(const Guid& set, std::uint32_t id, void* instanceData, std::uint32_t instanceSize,
                void* data, std::uint32_t dataSize, std::uint32_t* returned) override;
    HResult querySupported(const Guid& set, std::uint32_t id, std::uint32_t* support) override;

    // Builds the media type of one format entry and subtype (exposed for
    // tests of the type table).
    static MediaType buildMediaType(int width, int height, std::int64_t interval, bool yuy2,
                                    bool videoInfo2);

protected:
    HResult pinQueryInterface(const Guid& iid, void** out) override;

private:
    struct FormatEntry {
        int width = 0;
        int height = 0;
        std::int64_t interval = 0;
    };
    struct VacantCache {
        std::vector<std::uint8_t> bytes;
        bool valid = false;
        std::int32_t sequence = -1;
        DisplayTransform transform;
        int width = 0;
        int height = 0;
        bool yuy2 = false;
    };

    void refreshFormatList();
    bool primaryIsYuy2();
    void fillPayload(const CameraSharedMemory& memory, const SampleTarget& target);
    void fillVacant(const std::optional<CameraSharedMemory>& memory, const SampleTarget& target);
    bool waitForNewFrame(const CameraSharedMemory& memory);
    std::uint64_t tickMs() const;

    std::mutex formatMutex_;
    // Guarded by formatMutex_:
    std::vector<FormatEntry> formats_;
    int currentWidth_ = kDefaultWidth;
    int currentHeight_ = kDefaultHeight;

    // Streaming thread only:
    std::int32_t lastFrameSequence_ = 0;
    std::int64_t streamTime_ = 0;
    std::int64_t frameInterval_ = 333333;
    std::uint64_t lastFillTick_ = 0;
    // The live writer's handle, kept from sample to sample.
    WriterWatch writerWatch_;
    ConversionScratch scratch_;
    std::vector<std::uint8_t> rawVacant_;
    VacantCache vacantCache_;
};

}  // namespace vcam
