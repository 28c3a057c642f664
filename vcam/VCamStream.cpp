/*
 * Implements the camera's output pin: it offers media types built from the size and rate in shared
 * memory, checks and stores the client's choice, and fills samples on the streaming thread. For
 * each sample fillBuffer waits out the frame interval, then takes the live path (fillPayload) or
 * the stand-by picture (fillVacant), depending on the camera switch and on whether the writer
 * still runs. The format list and current size are guarded by formatMutex_. onThreadCreate sets
 * the clock, stream time and frame sequence that fillBuffer and fillPayload carry from sample to
 * sample, so it has to run before the first of them.
 */
#include "vcam/VCamStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

#include "platform/dshow/SourceFilter.h"
#include "vcam/CameraRegistry.h"
#include "vcam/CameraSections.h"
#include "vcam/VCam.h"
#include "vcam/VacantImage.h"
#include "vcam/WriterLiveness.h"

namespace vcam {

namespace com = platform::com;
namespace dshow = platform::dshow;
using Field = CameraHeaderField;

namespace {

// In units of 100 ns: 33.3333 ms, about 30 frames per second.
constexpr std::int64_t kDefaultInterval = 333333;
// Upper bound on how long one sample is held back for a new frame before the last one is repeated.
constexpr int kNewFrameWaitMs = 15;
// How long a reader waits for the frame lock to settle before it gives up
// on this sample (a writer that died inside the lock leaves it odd until
// the next writer opens the section).
constexpr int kFrameLockWaitMs = 100;

// A type without a usable interval gets the default; with zero, a sample's start and stop times
// would be equal and stream time would stand still.
std::int64_t intervalOf(const dshow::MediaType& type) {
    const std::int64_t interval = type.averageTimePerFrame();
    return interval > 0 ? interval : kDefaultInterval;
}

}  // namespace

// Starts the pin with the first offered type, so getFormat and decideBufferSize have a media type
// to work from before a client has chosen one.
VCamStream::VCamStream(HResult* hr, VCam* filter) : SourceStream(hr, filter, "Morvane2Video") {
    refreshFormatList();
    MediaType first;
    getMediaType(0, &first);
    mediaType_ = first;
}

VCamStream::~VCamStream() {
    // The streaming thread calls into this class; it must end before the
    // members go.
    inactive();
}

// Together with addRef and release below, this sends calls arriving through the configuration and
// property interfaces to the pin's own implementation, so they share one reference count.
VCamStream::HResult VCamStream::queryInterface(const Guid& iid, void** out) {
    return pinQueryInterface(iid, out);
}

std::uint32_t VCamStream::addRef() {
    return SourceStream::addRef();
}

std::uint32_t VCamStream::release() {
    return SourceStream::release();
}

// The casts matter: each interface is a separate base with its own address inside the object, so a
// plain "this" would hand out the wrong pointer. The reference is taken on the caller's behalf,
// who must release it.
VCamStream::HResult VCamStream::pinQueryInterface(const Guid& iid, void** out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    if (iid == dshow::kIidAmStreamConfig) {
        addRef();
        *out = static_cast<dshow::IAMStreamConfig*>(this);
        return com::kOk;
    }
    if (iid == dshow::kIidKsPropertySet) {
        addRef();
        *out = static_cast<dshow::IKsPropertySet*>(this);
        return com::kOk;
    }
    return SourceStream::pinQueryInterface(iid, out);
}

VCamStream::HResult VCamStream::notify(dshow::IBaseFilter*, const dshow::Quality&) {
    return com::kNotImplemented;
}

// Builds a complete type for either pixel format and either header form. A negative height stays
// in the header, while the sizes and the aspect ratio use its magnitude.
dshow::MediaType VCamStream::buildMediaType(int width, int height, std::int64_t interval, bool yuy2,
                                            bool videoInfo2) {
    MediaType type;
    type.majortype = dshow::kMediaTypeVideo;
    type.subtype = yuy2 ? dshow::kSubtypeYuy2 : dshow::kSubtypeNv12;
    type.formattype = videoInfo2 ? dshow::kFormatVideoInfo2 : dshow::kFormatVideoInfo;
    dshow::BitmapInfoHeader bih;
    bih.biSize = 40;
    bih.biWidth = width;
    bih.biHeight = height;
    bih.biPlanes = 1;
    bih.biBitCount = yuy2 ? 16 : 12;
    bih.biCompression = yuy2 ? dshow::kFourCcYuy2 : dshow::kFourCcNv12;
    // For 1280x720 this is 921600 pixels: 1382400 bytes as NV12 (a full luma plane and half as
    // much chroma) or 1843200 as YUY2.
    const std::uint32_t pixels = static_cast<std::uint32_t>(width) *
                                 static_cast<std::uint32_t>(height < 0 ? -height : height);
    bih.biSizeImage = yuy2 ? pixels * 2 : pixels * 3 / 2;
    const std::int64_t avg = interval < 1 ? kDefaultInterval : interval;
    if (videoInfo2) {
        dshow::VideoInfoHeader2 vih;
        vih.AvgTimePerFrame = avg;
        vih.dwPictAspectRatioX = static_cast<std::uint32_t>(width);
        vih.dwPictAspectRatioY = static_cast<std::uint32_t>(height < 0 ? -height : height);
        vih.bmiHeader = bih;
        type.setFormat(vih);
    } else {
        dshow::VideoInfoHeader vih;
        vih.AvgTimePerFrame = avg;
        vih.bmiHeader = bih;
        type.setFormat(vih);
    }
    type.bFixedSizeSamples = true;
    type.bTemporalCompression = false;
    type.lSampleSize = bih.biSizeImage;
    return type;
}

// Runs at each format query, so a size or rate published later reaches clients without a new pin.
// Shared memory is read before the mutex is taken, which keeps the locked part to the swap of the
// list. It also resets the current size to the published one, and setFormat relies on that.
void VCamStream::refreshFormatList() {
    int rate = kDefaultFps;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    if (CameraSections::readerSide().openReader()) {
        const CameraSharedMemory memory = *CameraSections::readerSide().memory();
        const OutputSnapshot snapshot = memory.snapshotOutput();
        rate = snapshot.fps;
        width = snapshot.width;
        height = snapshot.height;
        // The repairs here and below go into shared memory, where other users of the fields see
        // them; the rate used for this list is still the one from the snapshot.
        if (memory.load(Field::OutputFps) <= 0) {
            memory.exchange(Field::OutputFps, kDefaultFps);
        }
        // primaryIsYuy2 treats just 0 as YUY2, so writing 1 over a stray value keeps the format
        // this pin already reports.
        const std::int32_t primary = memory.load(Field::Nv12Primary);
        if (primary != 0 && primary != 1) {
            memory.exchange(Field::Nv12Primary, 1);
        }
    }
    std::lock_guard<std::mutex> lock(formatMutex_);
    formats_.clear();
    currentWidth_ = width;
    currentHeight_ = height;
    // A rate of 30 gives 10000000 / 30 = 333333. The division needs a rate other than zero.
    formats_.push_back({width, height, 10000000 / rate});
}

// Without shared memory the answer is false, so NV12 is offered first.
bool VCamStream::primaryIsYuy2() {
    const auto memory = CameraSections::readerSide().memory();
    return memory && memory->load(Field::Nv12Primary) == 0;
}

VCamStream::HResult VCamStream::getMediaType(int position, MediaType* type) {
    if (type == nullptr) {
        return com::kPointer;
    }
    refreshFormatList();
    if (position < 0) {
        return com::kInvalidArg;
    }
    FormatEntry entry;
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(formatMutex_);
        count = static_cast<int>(formats_.size());
        // The list is walked four times: primary format with the first header form, primary with
        // the second, then the other format in the same two forms. With one entry, positions 0 to
        // 3 are those four types and 4 ends the enumeration.
        if (position >= 4 * count) {
            return dshow::kNoMoreItems;
        }
        entry = formats_[static_cast<std::size_t>(position % count)];
    }
    const int group = position / count;
    const bool primaryYuy2 = primaryIsYuy2();
    const bool yuy2 = group < 2 ? primaryYuy2 : !primaryYuy2;
    const bool videoInfo2 = group == 1 || group == 3;
    *type = buildMediaType(entry.width, entry.height, entry.interval, yuy2, videoInfo2);
    return com::kOk;
}

// Tests the form of a type, not its match with the published size: an even size up to kMaxSide
// passes here, and setFormat deals with a size that differs.
VCamStream::HResult VCamStream::checkMediaType(const MediaType* type) {
    if (type == nullptr) {
        return com::kFail;
    }
    if (type->majortype != dshow::kMediaTypeVideo ||
        (type->formattype != dshow::kFormatVideoInfo &&
         type->formattype != dshow::kFormatVideoInfo2)) {
        return com::kInvalidArg;
    }
    const bool nv12 = type->subtype == dshow::kSubtypeNv12;
    const bool yuy2 = type->subtype == dshow::kSubtypeYuy2;
    if (!nv12 && !yuy2) {
        return com::kInvalidArg;
    }
    // Null when the block is shorter than its header form (88 or 112 bytes).
    const dshow::BitmapInfoHeader* bih = type->bitmapHeader();
    if (bih == nullptr) {
        return com::kInvalidArg;
    }
    // Subtype and compression code must name the same format, because the buffer layout is later
    // chosen from the subtype alone.
    if (bih->biCompression != (nv12 ? dshow::kFourCcNv12 : dshow::kFourCcYuy2)) {
        return com::kInvalidArg;
    }
    // Widened before the sign change, since the lowest 32-bit value has no positive counterpart in
    // 32 bits. Once the range check below has passed, setFormat can negate the height in plain
    // int.
    const std::int64_t height = bih->biHeight < 0 ? -static_cast<std::int64_t>(bih->biHeight)
                                                  : static_cast<std::int64_t>(bih->biHeight);
    if (bih->biWidth <= 0 || bih->biWidth > kMaxSide || (bih->biWidth & 1) != 0 || height <= 0 ||
        height > kMaxSide || (height & 1) != 0) {
        // Odd heights are refused for YUY2 too: the picture path works on
        // 4:2:0 pictures with even sides.
        return com::kInvalidArg;
    }
    return com::kOk;
}

VCamStream::HResult VCamStream::decideBufferSize(dshow::IMemAllocator* allocator,
                                                 dshow::AllocatorProperties* request) {
    if (allocator == nullptr || request == nullptr) {
        return com::kPointer;
    }
    std::lock_guard<std::mutex> lock(filter_->stateLock());
    const dshow::BitmapInfoHeader* bih = mediaType_.bitmapHeader();
    if (bih == nullptr) {
        return com::kFail;
    }
    const std::int64_t height = bih->biHeight < 0 ? -static_cast<std::int64_t>(bih->biHeight)
                                                  : static_cast<std::int64_t>(bih->biHeight);
    // The size stated in the header wins; it is worked out from the picture only when the header
    // leaves it at zero, as uncompressed types may.
    std::int64_t imageSize = bih->biSizeImage;
    if (imageSize == 0) {
        imageSize = mediaType_.subtype == dshow::kSubtypeYuy2 ? bih->biWidth * height * 2
                                                              : bih->biWidth * height * 3 / 2;
    }
    request->cBuffers = 3;
    request->cbBuffer = static_cast<std::int32_t>(imageSize);
    dshow::AllocatorProperties actual;
    if (const HResult hr = allocator->setProperties(*request, &actual); com::failed(hr)) {
        return hr;
    }
    // An allocator may grant less than was asked and still report success, so the granted size is
    // compared as well.
    return actual.cbBuffer < imageSize ? com::kFail : com::kOk;
}

// Accepts a type only while the filter is stopped, so the format does not change under a running
// stream. A type of the current size is kept with its own pixel format and interval. Another size
// is accepted but not kept: with 1280x720 published, a request for 640x480 returns success and
// leaves the pin on the first 1280x720 type, whatever pixel format was asked for.
VCamStream::HResult VCamStream::setFormat(const MediaType* type) {
    if (type == nullptr || filter_->state() != dshow::FilterState::Stopped) {
        return com::kFail;
    }
    if (com::failed(checkMediaType(type))) {
        return com::kFail;
    }
    setMediaType(type);
    // Needs no null test: checkMediaType has already refused a type without a bitmap header.
    const dshow::BitmapInfoHeader* bih = type->bitmapHeader();
    const int width = bih->biWidth;
    const int height = bih->biHeight < 0 ? -bih->biHeight : bih->biHeight;
    bool sizeChanged = false;
    {
        std::lock_guard<std::mutex> lock(formatMutex_);
        if (width != currentWidth_ || height != currentHeight_) {
            sizeChanged = true;
            currentWidth_ = width;
            currentHeight_ = height;
            formats_.assign(1, FormatEntry{width, height, kDefaultInterval});
        }
    }
    if (sizeChanged) {
        // The camera's size is the desktop program's choice: back to the
        // first type of the published size.
        MediaType first;
        // Called outside formatMutex_, because getMediaType takes that mutex itself and it is not
        // recursive. Its refresh also puts the published size back into the current size.
        getMediaType(0, &first);
        setMediaType(&first);
    }
    return com::kOk;
}

// Hands out a separate copy that the caller owns, so changes to it do not reach the pin.
VCamStream::HResult VCamStream::getFormat(MediaType** out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    *out = new (std::nothrow) MediaType(mediaType_);
    return *out == nullptr ? com::kOutOfMemory : com::kOk;
}

// Two capabilities per entry, one for each pixel format. getMediaType counts four because it also
// lists the second header form, which is not offered here.
VCamStream::HResult VCamStream::getNumberOfCapabilities(int* count, int* size) {
    if (count == nullptr || size == nullptr) {
        return com::kPointer;
    }
    refreshFormatList();
    std::lock_guard<std::mutex> lock(formatMutex_);
    *count = 2 * static_cast<int>(formats_.size());
    *size = static_cast<int>(sizeof(dshow::VideoStreamConfigCaps));
    return com::kOk;
}

// Indexes run through the primary format first, then the other: with one entry, 0 is the primary,
// 1 the other, and 2 is refused. On success the caller owns the new media type.
VCamStream::HResult VCamStream::getStreamCaps(int index, MediaType** type, std::uint8_t* capsOut) {
    if (type == nullptr || capsOut == nullptr) {
        return com::kPointer;
    }
    *type = nullptr;
    refreshFormatList();
    FormatEntry entry;
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(formatMutex_);
        count = static_cast<int>(formats_.size());
        if (index < 0 || index >= 2 * count) {
            return com::kInvalidArg;
        }
        entry = formats_[static_cast<std::size_t>(index % count)];
    }
    const bool primaryYuy2 = primaryIsYuy2();
    const bool yuy2 = index < count ? primaryYuy2 : !primaryYuy2;
    const std::int64_t interval = entry.interval < 1 ? kDefaultInterval : entry.interval;
    MediaType built = buildMediaType(entry.width, entry.height, interval, yuy2, false);
    built.bFixedSizeSamples = false;
    *type = new (std::nothrow) MediaType(std::move(built));
    if (*type == nullptr) {
        return com::kOutOfMemory;
    }
    dshow::VideoStreamConfigCaps caps;
    caps.guid = dshow::kFormatVideoInfo;
    const dshow::Size size{entry.width, entry.height};
    // Minimum and maximum are equal throughout, here and for the frame interval, which tells the
    // client that neither size nor rate can be adjusted.
    caps.InputSize = size;
    caps.MinCroppingSize = size;
    caps.MaxCroppingSize = size;
    caps.CropGranularityX = entry.width;
    caps.CropGranularityY = entry.height;
    caps.MinOutputSize = size;
    caps.MaxOutputSize = size;
    caps.MinFrameInterval = interval;
    caps.MaxFrameInterval = interval;
    // Worked out in 64 bits so that the product can be capped instead of wrapping. For 1280x720
    // YUY2 at 333333 it is 1843200 * 8 * 30 = 442368000; the integer division drops any fraction
    // of a frame.
    const std::uint64_t bits = static_cast<std::uint64_t>((*type)->lSampleSize) * 8 *
                               static_cast<std::uint64_t>(10000000 / interval);
    const std::uint32_t capped =
        bits > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bits);
    caps.MinBitsPerSecond = static_cast<std::int32_t>(capped);
    caps.MaxBitsPerSecond = static_cast<std::int32_t>(capped);
    // The caller's buffer is plain bytes with no size passed in; it must hold at least the size
    // getNumberOfCapabilities reports.
    std::memcpy(capsOut, &caps, sizeof caps);
    return com::kOk;
}

VCamStream::HResult VCamStream::set(const Guid&, std::uint32_t, void*, std::uint32_t, void*,
                                    std::uint32_t) {
    return com::kNotImplemented;
}

// Answers one property, the pin category, by which clients recognise a capture pin. A call with
// null data and a place for the size is a size query and succeeds.
VCamStream::HResult VCamStream::get(const Guid& propertySet, std::uint32_t id, void*, std::uint32_t,
                                    void* data, std::uint32_t dataSize, std::uint32_t* returned) {
    if (propertySet != dshow::kPropSetPin) {
        return dshow::kPropSetUnsupported;
    }
    if (id != dshow::kPropertyPinCategory) {
        return dshow::kPropIdUnsupported;
    }
    if (data == nullptr && returned == nullptr) {
        return com::kPointer;
    }
    // Written before the size test below, so a caller whose buffer is too small still learns how
    // many bytes are needed.
    if (returned != nullptr) {
        *returned = sizeof(Guid);
    }
    if (data == nullptr) {
        return com::kOk;
    }
    if (dataSize < sizeof(Guid)) {
        return com::kUnexpected;
    }
    std::memcpy(data, &dshow::kPinCategoryCapture, sizeof(Guid));
    return com::kOk;
}

VCamStream::HResult VCamStream::querySupported(const Guid& propertySet, std::uint32_t id,
                                               std::uint32_t* support) {
    if (propertySet != dshow::kPropSetPin) {
        return dshow::kPropSetUnsupported;
    }
    if (id != dshow::kPropertyPinCategory) {
        return dshow::kPropIdUnsupported;
    }
    // The caller may pass null here: the return code alone already says that the property is
    // known.
    if (support != nullptr) {
        *support = dshow::kPropertySupportGet;
    }
    return com::kOk;
}

// Uses the steady clock, so setting the system time does not disturb the pacing in fillBuffer.
std::uint64_t VCamStream::tickMs() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

VCamStream::HResult VCamStream::onThreadCreate() {
    streamTime_ = 0;
    frameInterval_ = intervalOf(mediaType_);
    // Counting from now makes the first sample wait out an interval as well, instead of going out
    // at once.
    lastFillTick_ = tickMs();
    CameraSections::readerSide().readerEvent();
    const auto memory = CameraSections::readerSide().memory();
    // A frame published before the stream started counts as already seen. The first sample
    // therefore takes slot B unless a newer frame arrives by the end of its wait.
    lastFrameSequence_ = memory ? memory->load(Field::FrameSequence) : 0;
    return com::kOk;
}

VCamStream::HResult VCamStream::onThreadDestroy() {
    const auto memory = CameraSections::readerSide().memory();
    platform::NamedEvent* event = CameraSections::readerSide().event();
    // A stopping reader clears the signal only when the current frame has been read as often as
    // there are readers, so it is not taken away from one still waiting. The minimum of 1 keeps a
    // reader count of zero from passing with no read at all.
    if (memory && event != nullptr &&
        memory->load(Field::FrameReads) >= std::max(memory->load(Field::ReaderCount), 1)) {
        memory->exchange(Field::HasPayload, 0);
        event->reset();
    }
    return com::kOk;
}

// Returns true as soon as the frame sequence differs from the last one taken, false once the wait
// is used up. The event merely shortens the wait; the sequence is what decides.
bool VCamStream::waitForNewFrame(const CameraSharedMemory& memory) {
    platform::NamedEvent* event = CameraSections::readerSide().readerEvent();
    // Fixed once before the loop, so repeated stale signals cannot stretch the wait.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kNewFrameWaitMs);
    while (true) {
        if (memory.load(Field::FrameSequence) != lastFrameSequence_) {
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Without an event the sequence is polled about every millisecond.
        if (event == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Timeout and failure both end here, with a last look at the sequence in case a frame came
        // in just then.
        if (event->wait(static_cast<int>(left.count())) != platform::WaitResult::Signaled) {
            return memory.load(Field::FrameSequence) != lastFrameSequence_;
        }
        // The event may have been left set for a frame this reader already
        // has (a client that ended never counts its read). The sequence
        // decides: clear the stale signal, look again, then wait on.
        if (memory.load(Field::FrameSequence) != lastFrameSequence_) {
            return true;
        }
        event->reset();
    }
}

// Converts the current frame straight into the client's buffer and falls back to black when no
// consistent read succeeds in time. A frame is marked as taken only after a good conversion, so
// one that failed is still new for the next sample.
void VCamStream::fillPayload(const CameraSharedMemory& memory, const SampleTarget& target) {
    // The mask keeps the turn count within 0 to 3 whatever the field holds: 5 becomes 1 and -1
    // becomes 3.
    const DisplayTransform transform{memory.load(Field::Mirror) != 0, memory.load(Field::Flip) != 0,
                                     memory.load(Field::RotationQuarterTurns) & 3};
    const bool fresh =
        memory.load(Field::FrameSequence) != lastFrameSequence_ || waitForNewFrame(memory);
    // New frames come from slot A, repeats from slot B; both are read inside
    // the frame lock's retry loop, so a frame being published is never
    // shown half old, half new.
    const std::uint8_t* slot = fresh ? memory.slotA() : memory.slotB();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameLockWaitMs);
    bool converted = false;
    std::int32_t sequence = 0;
    // The deadline covers all retries together, so a writer that publishes continuously cannot
    // hold the streaming thread here.
    while (std::chrono::steady_clock::now() < deadline) {
        const std::int32_t begin = memory.beginFrameRead(kFrameLockWaitMs);
        if (begin < 0) {
            break;
        }
        // Size and sequence are read inside the lock so that they belong to the same frame as the
        // pixels.
        int width = memory.load(Field::OutputWidth);
        int height = memory.load(Field::OutputHeight);
        sequence = memory.load(Field::FrameSequence);
        // Odd sides are rounded down, 1281 to 1280, because the conversion works on pictures with
        // even sides.
        if (validSide(width) && validSide(height)) {
            width &= ~1;
            height &= ~1;
        } else {
            width = kDefaultWidth;
            height = kDefaultHeight;
        }
        converted = convertToSample(slot, width, height, target, transform, scratch_);
        if (memory.endFrameRead(begin)) {
            break;
        }
        // The buffer may now hold a mixture of two frames. Clearing the flag makes a loop that
        // ends at the deadline finish in black instead of showing it.
        converted = false;
    }
    if (!converted) {
        fillBlack(target);
        return;
    }
    // Repeats and already counted frames are left out, so this reader adds one read per sequence
    // value.
    if (fresh && sequence != lastFrameSequence_) {
        lastFrameSequence_ = sequence;
        const std::int32_t reads = memory.increment(Field::FrameReads);
        // The reader that completes the count clears the flag and the event: with two readers, a
        // result of 1 leaves both set and 2 clears them.
        if (reads >= std::max(memory.load(Field::ReaderCount), 1)) {
            memory.exchange(Field::HasPayload, 0);
            if (platform::NamedEvent* event = CameraSections::readerSide().event();
                event != nullptr) {
                event->reset();
            }
        }
    }
}

// Shows the stand-by picture, or black if there is none. The finished sample is cached, so while
// picture, transform and format stay the same each call costs one copy and no conversion.
void VCamStream::fillVacant(const std::optional<CameraSharedMemory>& memory,
                            const SampleTarget& target) {
    DisplayTransform transform;
    std::int32_t vacantSeq = 0;
    if (memory) {
        transform = {memory->load(Field::Mirror) != 0, memory->load(Field::Flip) != 0,
                     memory->load(Field::RotationQuarterTurns) & 3};
        ensureVacantImage(*memory);
        // Read after ensureVacantImage, so a change made during that call is noticed in this very
        // sample.
        vacantSeq = memory->load(Field::VacantSeqLock);
    }
    const std::size_t frameBytes = target.frameBytes();
    VacantCache& cache = vacantCache_;
    const bool sameFormat = cache.valid && cache.bytes.size() == frameBytes &&
                            cache.width == target.width && cache.height == target.height &&
                            cache.yuy2 == target.yuy2;
    const bool hit = sameFormat && cache.sequence == vacantSeq &&
                     cache.transform.mirror == transform.mirror &&
                     cache.transform.flip == transform.flip &&
                     cache.transform.quarterTurns == transform.quarterTurns;
    if (!hit) {
        // Built in a buffer of its own, so the cached picture stays intact if reading or
        // converting the new one fails.
        std::vector<std::uint8_t> fresh(frameBytes);
        SampleTarget cacheTarget = target;
        cacheTarget.buffer = fresh.data();
        cacheTarget.bufferSize = fresh.size();
        std::int32_t key = -1;
        bool ok = false;
        bool failed = false;
        if (memory && memory->load(Field::VacantValid) != 0) {
            int w = 0;
            int h = 0;
            if (memory->readVacantImage(rawVacant_, &w, &h, &key)) {
                ok = convertToSample(rawVacant_.data(), w, h, cacheTarget, transform, scratch_);
            }
            // An odd sequence means that a write is under way. With an even one and no valid
            // picture, black is the proper content and is cached under that sequence. In the odd
            // case the key stays -1, so black stored then does not match a later sequence and the
            // next sample tries again.
            failed = !ok;
        } else if ((vacantSeq & 1) != 0) {
            failed = true;
        } else {
            key = vacantSeq;
        }
        // The old bytes can be reused only in the same size and pixel format. Their old sequence
        // stays with them, so the next sample misses the cache and retries.
        if (failed && sameFormat) {
            // Keep showing the previous picture while a new one is written.
        } else {
            if (!ok) {
                fillBlack(cacheTarget);
            }
            cache.bytes = std::move(fresh);
            cache.valid = true;
            cache.sequence = key;
            cache.transform = transform;
            cache.width = target.width;
            cache.height = target.height;
            cache.yuy2 = target.yuy2;
        }
    }
    if (cache.valid && cache.bytes.size() == frameBytes) {
        std::memcpy(target.buffer, cache.bytes.data(), frameBytes);
        if (target.bufferSize > frameBytes) {
            std::memset(target.buffer + frameBytes, 0, target.bufferSize - frameBytes);
        }
    } else {
        fillBlack(target);
    }
}

VCamStream::HResult VCamStream::fillBuffer(dshow::IMediaSample* sample) {
    if (sample == nullptr) {
        return com::kPointer;
    }
    frameInterval_ = intervalOf(mediaType_);
    // The interval is in 100 ns units, so 333333 / 10000 gives 33 ms; intervals below a
    // millisecond count as 1. If the last fill began 20 ms ago, the thread sleeps another 13.
    const std::uint64_t stepMs =
        std::max<std::uint64_t>(static_cast<std::uint64_t>(frameInterval_ / 10000), 1);
    const std::uint64_t elapsed = tickMs() - lastFillTick_;
    if (elapsed < stepMs) {
        // A client may ask for a very long frame interval; stopping the
        // filter must not wait for it.
        sleepUnlessStopping(std::chrono::milliseconds(stepMs - elapsed));
    }
    // Taken after the sleep instead of being advanced by one step, so a late sample is not
    // followed by a burst that catches up.
    lastFillTick_ = tickMs();

    std::uint8_t* buffer = nullptr;
    if (const HResult hr = sample->getPointer(&buffer); com::failed(hr) || buffer == nullptr) {
        return hr;
    }
    const dshow::BitmapInfoHeader* bih = mediaType_.bitmapHeader();
    if (bih == nullptr) {
        return com::kFail;
    }
    SampleTarget target;
    target.buffer = buffer;
    // A negative size becomes 0 before the cast; otherwise it would turn into a huge unsigned
    // value and pass the size test below.
    target.bufferSize = static_cast<std::size_t>(std::max(sample->getSize(), 0));
    target.width = bih->biWidth;
    target.height = bih->biHeight < 0 ? -bih->biHeight : bih->biHeight;
    target.yuy2 = mediaType_.subtype == dshow::kSubtypeYuy2;
    const std::size_t frameBytes = target.frameBytes();
    if (target.bufferSize < frameBytes) {
        return com::kFail;
    }

    const auto memory = CameraSections::readerSide().memory();
    bool writerAlive = false;
    bool cameraOn = false;
    if (memory) {
        cameraOn = memory->load(Field::CameraOn) != 0;
        // A writer that ended abruptly leaves its mark set, so the process is checked too.
        // Clearing both fields spares later samples the check and tells other readers.
        if (memory->load(Field::WriterPresent) != 0) {
            const std::int32_t pid = memory->load(Field::WriterPid);
            writerAlive = writerWatch_.alive(pid);
            if (!writerAlive) {
                memory->exchange(Field::WriterPresent, 0);
                memory->exchange(Field::WriterPid, 0);
            }
        }
    }
    if (memory && cameraOn && writerAlive) {
        fillPayload(*memory, target);
    } else {
        fillVacant(memory, target);
    }

    // The length covers the picture alone, even when the buffer is larger.
    sample->setActualDataLength(static_cast<std::int32_t>(frameBytes));
    // Uncompressed pictures do not depend on earlier ones, so a client can start at any sample.
    sample->setSyncPoint(true);
    // Times advance by the nominal interval, not by the measured clock, so samples join without
    // gaps: at 333333 the first runs from 0 to 333333 and the second to 666666.
    const std::int64_t start = streamTime_;
    const std::int64_t stop = streamTime_ + frameInterval_;
    sample->setTime(&start, &stop);
    streamTime_ += frameInterval_;
    return com::kOk;
}

}  // namespace vcam
