/*
 * Implements the wave miniport of an endpoint: it matches formats against the endpoint's tables,
 * creates streams, reports processing modes and keeps the DRM rights of the mixed render streams.
 * The create function builds the object, and init must follow before speaker streams can be
 * tracked, because it allocates the render stream table. newStream checks attributes, pin
 * direction, stream limit and format in that order before it builds a stream. The stream count and
 * the render table are shared state under lock_, filled by registerStream and emptied by
 * unregisterStream, which then recomputes the rights. Property requests arrive through
 * waveFilterProperty.
 */
#include "audiodriver/EndpointWaveMiniport.h"

#include <cstring>

#include "audiodriver/DriverTags.h"
#include "audiodriver/EndpointWaveStream.h"
#include "audiodriver/PropertyHelpers.h"

namespace audiodriver {

namespace {

constexpr std::uint32_t kPropPinProposeDataFormat = 14;
constexpr std::uint32_t kPropPinProposeDataFormat2 = 15;
constexpr std::size_t kFormatBytes = sizeof(pd::KsDataFormatWaveFormatExtensible);  // 104
constexpr std::size_t kPinInstanceBytes = 8;  // KSP_PIN after the property header

// Rounds up to a multiple of 8, the alignment at which attribute lists and their entries start: 82
// becomes 88, and 104 stays 104.
constexpr std::size_t roundUp8(std::size_t value) {
    return (value + 7) & ~std::size_t{7};
}

// Copies a value out of a raw buffer, so the offset need not be aligned for the type. There is no
// bounds check; callers must know that offset plus sizeof(T) lies inside the buffer.
template <typename T>
T readAt(const void* base, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(base) + offset, sizeof value);
    return value;
}

}  // namespace

EndpointWaveMiniport::EndpointWaveMiniport(IAudioAdapter* adapter, void* deviceContext,
                                           const EndpointDescriptor* endpoint)
    : deviceType_(endpoint->deviceType),
      filter_(*endpoint->waveFilter),
      pinFormats_(endpoint->pinFormats),
      pinFormatCount_(endpoint->pinFormatCount),
      deviceMaxChannels_(endpoint->deviceMaxChannels),
      endpointFlags_(endpoint->endpointFlags),
      endpoint_(endpoint),
      adapter_(adapter),
      deviceContext_(deviceContext) {
    // The system pin, where client streams open, is pin 0 on the speaker and pin 1 on the other
    // endpoint type. Its instance limit becomes the stream limit and also the length of the render
    // table.
    const std::uint32_t systemPin = deviceType_ == EndpointDeviceType::Speaker ? 0 : 1;
    if (systemPin < filter_.pinCount) {
        maxStreams_ = filter_.pins[systemPin].maxFilterInstances;
    }
}

EndpointWaveMiniport::~EndpointWaveMiniport() {
    pd::releaseAndClear(drmPort_);
    pd::releaseAndClear(portEvents_);
    // The table holds plain pointers, so only the array is freed and the streams are left alone.
    // The tag matches the one used for the allocation in init.
    if (renderStreams_ != nullptr) {
        pd::freePool(renderStreams_, kTagWave);
        renderStreams_ = nullptr;
    }
}

pd::NtStatus createWaveMiniport(pd::IUnknownLike** out, const pd::Guid&, pd::IUnknownLike*,
                                std::uint32_t poolFlags, IAudioAdapter* adapter,
                                void* deviceContext, const EndpointDescriptor* endpoint) {
    *out = nullptr;
    auto* miniport = pd::newPoolObject<EndpointWaveMiniport>(
        pd::poolTypeFromFlags(poolFlags), kTagWave, adapter, deviceContext, endpoint);
    if (miniport == nullptr) {
        return pd::kStatusInsufficientResources;
    }
    // This reference is handed to the caller together with the pointer.
    miniport->nonDelegatingAddRef();
    *out = static_cast<pd::IMiniportWaveRT*>(miniport);
    return pd::kStatusSuccess;
}

pd::NtStatus EndpointWaveMiniport::nonDelegatingQueryInterface(const pd::Guid& iid, void** out) {
    if (iid == pd::kIidUnknown || iid == pd::IMiniport::kIid || iid == pd::IMiniportWaveRT::kIid) {
        return answer(static_cast<pd::IMiniportWaveRT*>(this), out);
    }
    // The signal processing interface is a second base of the object with its own pointer value,
    // so it needs its own cast. Through it a client reaches getModes.
    if (iid == pd::IMiniportAudioSignalProcessing::kIid) {
        return answer(static_cast<pd::IMiniportAudioSignalProcessing*>(this), out);
    }
    return miss(out);
}

pd::NtStatus EndpointWaveMiniport::getDescription(const pd::FilterDescriptor** description) {
    *description = &filter_;
    return pd::kStatusSuccess;
}

// The structure is reset first, so fields not named below read as zero whatever the caller had in
// them.
pd::NtStatus EndpointWaveMiniport::getDeviceDescription(pd::DeviceDescription* description) {
    *description = pd::DeviceDescription{};
    description->master = true;
    description->scatterGather = true;
    description->dma32BitAddresses = true;
    description->interfaceType = 5;  // PCIBus
    description->maximumLength = 0xFFFFFFFFu;
    return pd::kStatusSuccess;
}

// The microphone ignores the details of the ranges and offers one fixed format. The speaker only
// rejects ranges whose channel maximums differ; otherwise it returns the not-implemented status,
// which in PortCls leaves the intersection to the port driver.
pd::NtStatus EndpointWaveMiniport::dataRangeIntersection(std::uint32_t,
                                                         const pd::KsDataRange* clientRange,
                                                         const pd::KsDataRange* ownRange,
                                                         std::uint32_t outputSize, void* result,
                                                         std::uint32_t* resultSize) {
    if (clientRange == nullptr ||
        !(clientRange->specifier == pd::kKsDataFormatSpecifierWaveFormatEx)) {
        return pd::kStatusNotImplemented;
    }
    if (deviceType_ == EndpointDeviceType::MicrophoneArray) {
        if (outputSize == 0) {
            *resultSize = kFormatBytes;
            return pd::kStatusBufferOverflow;
        }
        if (outputSize < kFormatBytes || result == nullptr) {
            return pd::kStatusBufferTooSmall;
        }
        // Index 1 is the microphone's system pin, the same one the constructor uses, and its first
        // table entry serves as the preferred format.
        std::memcpy(result, pinFormats_[1].formats, kFormatBytes);
        *resultSize = kFormatBytes;
        return pd::kStatusSuccess;
    }
    // 82 is the 64-byte data format header plus the 18 bytes of a plain wave format.
    constexpr std::uint32_t kWaveFormatExFormatBytes = 82;
    if (outputSize == 0) {
        *resultSize = kWaveFormatExFormatBytes;
        return pd::kStatusBufferOverflow;
    }
    if (outputSize < kWaveFormatExFormatBytes) {
        return pd::kStatusBufferTooSmall;
    }
    // Both declared sizes must cover the audio range before the casts below, since the channel
    // fields lie beyond the generic header.
    if (clientRange->formatSize < sizeof(pd::KsDataRangeAudio) || ownRange == nullptr ||
        ownRange->formatSize < sizeof(pd::KsDataRangeAudio)) {
        return pd::kStatusNoMatch;
    }
    const auto* client = reinterpret_cast<const pd::KsDataRangeAudio*>(clientRange);
    const auto* own = reinterpret_cast<const pd::KsDataRangeAudio*>(ownRange);
    if (client->maximumChannels != own->maximumChannels) {
        return pd::kStatusNoMatch;
    }
    return pd::kStatusNotImplemented;
}

// Only the speaker gets a render table and a DRM port. The results of the port queries are not
// checked, so init succeeds without those interfaces, and updateDrmRights tests drmPort_ before it
// calls it.
pd::NtStatus EndpointWaveMiniport::init(pd::IUnknownLike*, pd::ResourceList*,
                                        pd::IPortWaveRT* port) {
    streamCount_ = 0;
    mixedContentId_ = 0;
    mixedRights_ = {};
    if (deviceType_ == EndpointDeviceType::Speaker) {
        // With a limit of zero the table would have no slots, so the speaker is refused before
        // anything is allocated.
        if (maxStreams_ == 0) {
            return pd::kStatusInvalidDeviceState;
        }
        renderStreams_ = static_cast<EndpointWaveStream**>(pd::allocatePool(
            pd::PoolType::NonPagedNx, sizeof(EndpointWaveStream*) * maxStreams_, kTagWave));
        if (renderStreams_ == nullptr) {
            return pd::kStatusInsufficientResources;
        }
        pd::queryAs(static_cast<pd::IUnknownLike*>(port), &drmPort_);
    }
    pd::queryAs(static_cast<pd::IUnknownLike*>(port), &portEvents_);
    return pd::kStatusSuccess;
}

// A pin beyond the table counts as None, which newStream and proposeDataFormat both turn away, so
// callers need no range check of their own.
PinKind EndpointWaveMiniport::pinKind(std::uint32_t pin) const {
    return pin < pinFormatCount_ ? pinFormats_[pin].pinKind : PinKind::None;
}

// Walks an attribute list and returns the processing mode it names. The default mode is stored
// first, so a list with a count of zero succeeds with the default. If several mode attributes are
// present, the last one wins, and an attribute of another kind fails the whole list.
pd::NtStatus parseSignalProcessingMode(const void* list, std::size_t size, pd::Guid* mode) {
    *mode = pd::kAudioSignalProcessingModeDefault;
    if (list == nullptr || size <= 7) {
        return pd::kStatusInvalidParameter;
    }
    const auto header = readAt<pd::KsMultipleItem>(list, 0);
    std::size_t offset = sizeof(pd::KsMultipleItem);
    for (std::uint32_t i = 0; i < header.count; ++i) {
        // The remaining bytes are worked out again for each entry and never go below zero. The
        // count comes from the caller, and this check ends the walk at the end of the buffer
        // however large that count is.
        const std::size_t left = offset < size ? size - offset : 0;
        if (left < sizeof(pd::KsAttribute)) {
            return pd::kStatusInvalidParameter;
        }
        const auto attribute = readAt<pd::KsAttribute>(list, offset);
        if (!(attribute.attribute == pd::kKsAttributeIdAudioSignalProcessingMode)) {
            return pd::kStatusNotSupported;
        }
        constexpr std::size_t kModeAttributeBytes = sizeof(pd::KsAttribute) + sizeof(pd::Guid);
        // The size must match exactly, so the step below always moves forward by the same amount.
        // With a 24-byte attribute header and a 16-byte GUID, the first entry covers bytes 8 to 48
        // and the next starts at 48.
        if (left < kModeAttributeBytes || attribute.size != kModeAttributeBytes) {
            return pd::kStatusInvalidParameter;
        }
        *mode = readAt<pd::Guid>(list, offset + sizeof(pd::KsAttribute));
        offset += roundUp8(attribute.size);
    }
    return pd::kStatusSuccess;
}

// Finds the wave format inside a data format and returns a pointer into the caller's buffer, valid
// only as long as that buffer. Null means the format is not audio, has an unknown specifier or is
// too short.
const pd::WaveFormatEx* extractWaveFormat(const pd::KsDataFormat* format, std::size_t formatBytes) {
    if (format == nullptr || formatBytes < sizeof(pd::KsDataFormat) ||
        !(format->majorFormat == pd::kKsDataFormatTypeAudio)) {
        return nullptr;
    }
    std::size_t offset = 0;
    if (format->specifier == pd::kKsDataFormatSpecifierWaveFormatEx) {
        offset = sizeof(pd::KsDataFormat);
    } else if (format->specifier == pd::kKsDataFormatSpecifierDsound) {
        // A DirectSound format places 8 bytes of buffer flags and control between the header and
        // the wave format, so it starts at 64 + 8 = 72.
        offset = sizeof(pd::KsDataFormat) + 8;
    } else {
        return nullptr;
    }
    // This covers the plain wave format only. A caller that wants the extensible fields has to
    // check the length for them itself.
    if (formatBytes < offset + sizeof(pd::WaveFormatEx)) {
        return nullptr;
    }
    return reinterpret_cast<const pd::WaveFormatEx*>(
        reinterpret_cast<const unsigned char*>(format) + offset);
}

// Accepts a format only if it equals an entry in the pin's table; nothing is converted or rounded.
// It takes lock_ itself, so it must not be called with that lock held.
pd::NtStatus EndpointWaveMiniport::isFormatSupported(std::uint32_t pin,
                                                     const pd::KsDataFormat* format,
                                                     std::size_t formatBytes) const {
    if (pin >= pinFormatCount_) {
        return pd::kStatusInvalidParameter;
    }
    const EndpointPinFormats& table = pinFormats_[pin];
    if (table.formatCount == 0) {
        return pd::kStatusNoMatch;
    }
    // Both the real byte count and the size the format declares must cover the header and a wave
    // format, because the caller controls the declared size.
    if (format == nullptr || formatBytes < sizeof(pd::KsDataFormat) + sizeof(pd::WaveFormatEx) ||
        format->formatSize < sizeof(pd::KsDataFormat) + sizeof(pd::WaveFormatEx)) {
        return pd::kStatusNoMatch;
    }
    const pd::WaveFormatEx requested = readAt<pd::WaveFormatEx>(format, sizeof(pd::KsDataFormat));
    const bool extensible = requested.formatTag == pd::kWaveFormatExtensible;
    pd::WaveFormatExtensible requestedExt{};
    if (extensible) {
        // The extensible part adds 22 bytes after the plain wave format, and cbSize must admit to
        // at least that many before they are read.
        if (formatBytes < kFormatBytes || format->formatSize < kFormatBytes ||
            requested.cbSize < 22) {
            return pd::kStatusNoMatch;
        }
        requestedExt = readAt<pd::WaveFormatExtensible>(format, sizeof(pd::KsDataFormat));
    }
    pd::SpinLockGuard guard(lock_);
    for (std::uint32_t i = 0; i < table.formatCount; ++i) {
        const pd::KsDataFormatWaveFormatExtensible& candidate = table.formats[i];
        const pd::WaveFormatExtensible& ext = candidate.waveFormatExt;
        if (!(candidate.dataFormat.majorFormat == format->majorFormat) ||
            !(candidate.dataFormat.subFormat == format->subFormat) ||
            !(candidate.dataFormat.specifier == format->specifier) ||
            candidate.dataFormat.formatSize < 82) {
            continue;
        }
        // A plain format has only a 16-bit tag, which is compared with the low 16 bits of the
        // entry's subtype GUID. Tag 1 (PCM) thus matches an entry whose subtype begins with
        // 0x00000001.
        if (!extensible && requested.formatTag != (ext.subFormat.data1 & 0xFFFF)) {
            continue;
        }
        if (requested.channels != ext.format.channels ||
            requested.samplesPerSec != ext.format.samplesPerSec ||
            requested.blockAlign != ext.format.blockAlign ||
            requested.bitsPerSample != ext.format.bitsPerSample) {
            continue;
        }
        // These fields exist only in an extensible request, so a plain one is accepted without
        // comparing valid bits or channel mask.
        if (extensible && (requestedExt.validBitsPerSample != ext.validBitsPerSample ||
                           requestedExt.channelMask != ext.channelMask ||
                           !(requestedExt.subFormat == ext.subFormat))) {
            continue;
        }
        return pd::kStatusSuccess;
    }
    return pd::kStatusNoMatch;
}

// On success the caller owns one reference to the stream. The out pointer is cleared first, so the
// early failure returns leave it null.
pd::NtStatus EndpointWaveMiniport::newStream(pd::IMiniportWaveRTStream** stream,
                                             pd::IPortWaveRTStream* portStream, std::uint32_t pin,
                                             bool capture, const pd::KsDataFormat* dataFormat,
                                             std::size_t dataFormatBytes) {
    *stream = nullptr;
    if (dataFormat == nullptr || dataFormatBytes < sizeof(pd::KsDataFormat)) {
        return pd::kStatusInvalidParameter;
    }
    pd::Guid mode = pd::kAudioSignalProcessingModeDefault;
    if ((dataFormat->flags & pd::kKsDataFormatAttributes) != 0) {
        // The attribute list follows the format at its declared size rounded
        // up to 8; it must lie inside the buffer the caller really passed.
        const std::size_t offset = roundUp8(dataFormat->formatSize);
        // The lower bound keeps the list from overlapping the header, and the second test
        // guarantees that the list's own header can be read below. A format of 82 bytes puts the
        // list at 88, so at least 96 bytes are needed.
        if (dataFormat->formatSize < sizeof(pd::KsDataFormat) ||
            offset + sizeof(pd::KsMultipleItem) > dataFormatBytes) {
            return pd::kStatusInvalidParameter;
        }
        const void* list = reinterpret_cast<const unsigned char*>(dataFormat) + offset;
        const std::size_t available = dataFormatBytes - offset;
        const std::size_t declared = readAt<pd::KsMultipleItem>(list, 0).size;
        // The smaller of the declared and available sizes is used, so the walk leaves neither the
        // list nor the buffer. A declared size under 8 is refused by the parser.
        const pd::NtStatus status =
            parseSignalProcessingMode(list, declared < available ? declared : available, &mode);
        if (!pd::ntSuccess(status)) {
            return status;
        }
    }
    const PinKind kind = pinKind(pin);
    // The requested direction must agree with the pin's kind, so bridge pins and unknown pins fail
    // here as well.
    if (kind != (capture ? PinKind::SystemCapture : PinKind::SystemRender)) {
        return pd::kStatusNotSupported;
    }
    {
        // The lock covers only this test and is dropped at the end of the block, because
        // isFormatSupported takes the same lock and a spin lock cannot be taken twice by one
        // holder.
        pd::SpinLockGuard guard(lock_);
        if (streamCount_ >= maxStreams_) {
            return pd::kStatusInsufficientResources;
        }
    }
    if (pd::NtStatus status = isFormatSupported(pin, dataFormat, dataFormatBytes);
        !pd::ntSuccess(status)) {
        return status;
    }
    auto* created = pd::newPoolObject<EndpointWaveStream>(pd::PoolType::NonPagedNx, kTagWave);
    if (created == nullptr) {
        return pd::kStatusInsufficientResources;
    }
    // A temporary reference keeps the stream alive through its init and the query. The query adds
    // the caller's reference, and the release below drops the temporary one on both paths, so a
    // stream whose init failed is not left behind.
    created->nonDelegatingAddRef();
    pd::NtStatus status =
        created->init(portStream, this, pin, capture, dataFormat, dataFormatBytes, mode);
    if (pd::ntSuccess(status)) {
        status = pd::queryAs(static_cast<pd::IMiniportWaveRTStreamNotification*>(created),
                             reinterpret_cast<pd::IMiniportWaveRTStream**>(stream));
    }
    created->nonDelegatingRelease();
    return status;
}

pd::NtStatus EndpointWaveMiniport::getModes(std::uint32_t pin, pd::Guid* modes,
                                            std::uint32_t* count) {
    if (pin >= pinFormatCount_) {
        return pd::kStatusInvalidParameter;
    }
    const EndpointPinFormats& table = pinFormats_[pin];
    if (table.modeCount == 0) {
        return pd::kStatusNotSupported;
    }
    // When the array is null or too small, count is set to the number needed and nothing is
    // copied. With three modes and room for one, the caller gets 3 back and can retry.
    if (modes == nullptr || *count < table.modeCount) {
        *count = table.modeCount;
        return pd::kStatusBufferTooSmall;
    }
    for (std::uint32_t i = 0; i < table.modeCount; ++i) {
        modes[i] = table.modes[i].mode;
    }
    *count = table.modeCount;
    return pd::kStatusSuccess;
}

// Every stream raises the count, which newStream compares with the limit, but only render streams
// enter the table. A null entry is a free slot, and the first one found is used.
void EndpointWaveMiniport::registerStream(std::uint32_t pin, EndpointWaveStream* stream) {
    pd::SpinLockGuard guard(lock_);
    streamCount_ += 1;
    if (pinKind(pin) == PinKind::SystemRender && renderStreams_ != nullptr) {
        for (std::uint32_t i = 0; i < maxStreams_; ++i) {
            if (renderStreams_[i] == nullptr) {
                renderStreams_[i] = stream;
                break;
            }
        }
    }
}

void EndpointWaveMiniport::unregisterStream(std::uint32_t pin, EndpointWaveStream* stream) {
    bool render = false;
    {
        pd::SpinLockGuard guard(lock_);
        // The count is unsigned, so lowering it at zero would wrap to a huge value and make
        // newStream refuse every stream.
        if (streamCount_ > 0) {
            streamCount_ -= 1;
        }
        if (pinKind(pin) == PinKind::SystemRender && renderStreams_ != nullptr) {
            render = true;
            for (std::uint32_t i = 0; i < maxStreams_; ++i) {
                if (renderStreams_[i] == stream) {
                    renderStreams_[i] = nullptr;
                }
            }
        }
    }
    // This runs after the lock is released because updateDrmRights takes it again. The departing
    // stream is already out of the table, so its content no longer counts in the new mix.
    if (render) {
        updateDrmRights();
    }
}

// Combines the content ids of the registered render streams into one mixed content and stores its
// id and rights. With no render streams it returns an unsuccessful status and leaves the stored id
// and rights as they were.
pd::NtStatus EndpointWaveMiniport::updateDrmRights() {
    if (drmPort_ == nullptr || renderStreams_ == nullptr) {
        return pd::kStatusUnsuccessful;
    }
    // The array is sized for the full limit and allocated before the lock is taken, so the locked
    // section only copies ids. With four slots of which 0 and 2 are in use, n ends at 2 and the
    // ids are packed at the front.
    auto* ids = static_cast<std::uint32_t*>(
        pd::allocatePool(pd::PoolType::NonPagedNx, sizeof(std::uint32_t) * maxStreams_, kTagWave));
    if (ids == nullptr) {
        return pd::kStatusInsufficientResources;
    }
    std::uint32_t n = 0;
    {
        pd::SpinLockGuard guard(lock_);
        for (std::uint32_t i = 0; i < maxStreams_; ++i) {
            if (renderStreams_[i] != nullptr) {
                ids[n++] = renderStreams_[i]->contentId();
            }
        }
    }
    pd::NtStatus status = pd::kStatusUnsuccessful;
    if (n > 0) {
        std::uint32_t mixed = 0;
        pd::DrmRights rights{};
        status = drmPort_->createContentMixed(ids, n, &mixed);
        if (pd::ntSuccess(status)) {
            status = drmPort_->getContentRights(mixed, &rights);
            if (!pd::ntSuccess(status)) {
                // If its rights cannot be read, the new content is destroyed and the previous mix
                // stays in force. The old content is given up only once its replacement is
                // complete, so the stored id and rights always change together.
                drmPort_->destroyContent(mixed);
            } else {
                drmPort_->destroyContent(mixedContentId_);
                mixedContentId_ = mixed;
                mixedRights_ = rights;
            }
        }
    }
    pd::freePool(ids, kTagWave);
    return status;
}

// Tells the client whether a format would be accepted on a system pin. It stores nothing, so a
// successful set only means that the format matches the table.
pd::NtStatus EndpointWaveMiniport::proposeDataFormat(pd::PropertyRequest& request) {
    std::uint32_t pin = 0;
    if (request.instanceSize < kPinInstanceBytes || request.instance == nullptr) {
        return pd::kStatusInvalidParameter;
    }
    std::memcpy(&pin, request.instance, sizeof pin);
    if (pin >= filter_.pinCount) {
        return pd::kStatusInvalidParameter;
    }
    const PinKind kind = pinKind(pin);
    // A bridge pin exists but carries no client format, so it gets a not-supported status, while
    // pins of other kinds are treated as a bad parameter.
    if (kind == PinKind::Bridge) {
        return pd::kStatusNotSupported;
    }
    if (kind != PinKind::SystemRender && kind != PinKind::SystemCapture) {
        return pd::kStatusInvalidParameter;
    }
    if ((request.verb & pd::kKsPropertyTypeBasicSupport) != 0) {
        return answerPropertyDescription(
            request, pd::kKsPropertyTypeSet | pd::kKsPropertyTypeBasicSupport, 0);
    }
    // A zero size asks for the required length and is answered before the verb and the pointer are
    // looked at.
    if (request.valueSize == 0) {
        request.valueSize = kFormatBytes;
        return pd::kStatusBufferOverflow;
    }
    if (request.valueSize < kFormatBytes) {
        return pd::kStatusBufferTooSmall;
    }
    if ((request.verb & pd::kKsPropertyTypeSet) == 0 || request.value == nullptr) {
        return pd::kStatusInvalidDeviceRequest;
    }
    return isFormatSupported(pin, static_cast<const pd::KsDataFormat*>(request.value),
                             request.valueSize);
}

// Returns the default format for the processing mode named in the request. The instance data holds
// 8 bytes of pin data followed by an attribute list, and the reply is the format followed by a
// copy of that list.
pd::NtStatus EndpointWaveMiniport::proposeDataFormat2(pd::PropertyRequest& request) {
    std::uint32_t pin = 0;
    if (request.instanceSize <= 7 || request.instance == nullptr) {
        return pd::kStatusInvalidParameter;
    }
    std::memcpy(&pin, request.instance, sizeof pin);
    if (pin >= filter_.pinCount) {
        return pd::kStatusInvalidParameter;
    }
    const EndpointPinFormats* table = pin < pinFormatCount_ ? &pinFormats_[pin] : nullptr;
    if (table == nullptr || table->modeCount == 0) {
        return pd::kStatusNotSupported;
    }
    if ((request.verb & pd::kKsPropertyTypeBasicSupport) != 0) {
        return answerPropertyDescription(
            request, pd::kKsPropertyTypeGet | pd::kKsPropertyTypeBasicSupport, 0);
    }
    const auto* list = static_cast<const unsigned char*>(request.instance) + kPinInstanceBytes;
    const std::size_t listBytes = request.instanceSize - kPinInstanceBytes;
    pd::Guid mode;
    if (pd::NtStatus status = parseSignalProcessingMode(list, listBytes, &mode);
        !pd::ntSuccess(status)) {
        return status;
    }
    const pd::KsDataFormatWaveFormatExtensible* defaultFormat = nullptr;
    for (std::uint32_t i = 0; i < table->modeCount; ++i) {
        // An entry that names the mode but has no default format is passed over, and the request
        // then fails as not supported unless a later entry provides one.
        if (table->modes[i].mode == mode && table->modes[i].defaultFormat != nullptr) {
            defaultFormat = table->modes[i].defaultFormat;
            break;
        }
    }
    if (defaultFormat == nullptr) {
        return pd::kStatusNotSupported;
    }
    // Reading the list header is within bounds because the parser has already refused lists under
    // 8 bytes. The copy is limited to the bytes really passed, whatever size the list declares.
    const std::size_t declared = readAt<pd::KsMultipleItem>(list, 0).size;
    const std::size_t copyBytes = declared < listBytes ? declared : listBytes;
    const std::size_t formatPart = roundUp8(defaultFormat->dataFormat.formatSize);
    // A 104-byte format and a 48-byte list with one mode give 104 + 48 = 152 bytes.
    const auto resultSize = static_cast<std::uint32_t>(formatPart + copyBytes);
    if (request.valueSize == 0) {
        request.valueSize = resultSize;
        return pd::kStatusBufferOverflow;
    }
    if (request.valueSize < resultSize) {
        return pd::kStatusBufferTooSmall;
    }
    if ((request.verb & pd::kKsPropertyTypeGet) == 0 || request.value == nullptr) {
        return pd::kStatusInvalidDeviceRequest;
    }
    auto* out = static_cast<unsigned char*>(request.value);
    // Clearing the whole result first means that padding between the format and the list does not
    // return old buffer contents.
    std::memset(out, 0, resultSize);
    std::memcpy(out, defaultFormat, sizeof *defaultFormat);
    // This flag marks that an attribute list follows the format, and newStream tests the same
    // flag. It is written into the reply, so the shared table entry stays unchanged.
    const std::uint32_t flags = pd::kKsDataFormatAttributes;
    std::memcpy(out + offsetof(pd::KsDataFormat, flags), &flags, sizeof flags);
    std::memcpy(out + formatPart, list, copyBytes);
    request.valueSize = resultSize;
    return pd::kStatusSuccess;
}

// Routes pin property requests to the miniport. The reference taken around the call keeps the
// miniport alive until the handler has returned, and an unknown set or id falls through to the
// invalid request status.
pd::NtStatus waveFilterProperty(pd::PropertyRequest& request) {
    auto* self = dynamic_cast<EndpointWaveMiniport*>(request.majorTarget);
    if (self == nullptr) {
        return pd::kStatusInvalidDeviceRequest;
    }
    self->nonDelegatingAddRef();
    pd::NtStatus status = pd::kStatusInvalidDeviceRequest;
    if (request.set == pd::kKsPropSetIdPin && request.id == kPropPinProposeDataFormat) {
        status = self->proposeDataFormat(request);
    } else if (request.set == pd::kKsPropSetIdPin && request.id == kPropPinProposeDataFormat2) {
        status = self->proposeDataFormat2(request);
    }
    self->nonDelegatingRelease();
    return status;
}

}  // namespace audiodriver
