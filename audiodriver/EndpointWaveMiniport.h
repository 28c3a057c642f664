#pragma once

#include <cstddef>
#include <cstdint>

#include "audiodriver/EndpointDescriptor.h"
#include "audiodriver/IAudioAdapter.h"
#include "platform/portdriver/SpinLock.h"

// The WaveRT miniport behind "WaveSpeaker" (render) and "WaveMicArray1"
// (capture). It publishes the endpoint's wave filter, checks the formats and
// signal-processing modes proposed for the system pins, creates streams
// (EndpointWaveStream) and keeps their bookkeeping, including the combined
// DRM rights of render streams.
//
// Threads: PASSIVE level for init, properties and stream creation; the pin
// tables are read under lock_.
namespace audiodriver {

class EndpointWaveStream;

class EndpointWaveMiniport final : public pd::UnknownObject,
                                   public pd::IMiniportWaveRT,
                                   public pd::IMiniportAudioSignalProcessing {
public:
    EndpointWaveMiniport(IAudioAdapter* adapter, void* deviceContext,
                         const EndpointDescriptor* endpoint);
    ~EndpointWaveMiniport() override;

    PORTDRIVER_FORWARD_UNKNOWN
    pd::NtStatus nonDelegatingQueryInterface(const pd::Guid& iid, void** out) override;
    pd::NtStatus getDescription(const pd::FilterDescriptor** description) override;
    pd::NtStatus dataRangeIntersection(std::uint32_t pinId, const pd::KsDataRange* clientRange,
                                       const pd::KsDataRange* ownRange, std::uint32_t outputSize,
                                       void* result, std::uint32_t* resultSize) override;
    pd::NtStatus init(pd::IUnknownLike* adapter, pd::ResourceList* resources,
                      pd::IPortWaveRT* port) override;
    pd::NtStatus newStream(pd::IMiniportWaveRTStream** stream, pd::IPortWaveRTStream* portStream,
                           std::uint32_t pin, bool capture, const pd::KsDataFormat* dataFormat,
                           std::size_t dataFormatBytes) override;
    pd::NtStatus getDeviceDescription(pd::DeviceDescription* description) override;
    pd::NtStatus getModes(std::uint32_t pin, pd::Guid* modes, std::uint32_t* count) override;

    // Format checks (also used by the property handlers). `formatBytes` is
    // the length of the buffer holding the format.
    pd::NtStatus isFormatSupported(std::uint32_t pin, const pd::KsDataFormat* format,
                                   std::size_t formatBytes) const;
    pd::NtStatus proposeDataFormat(pd::PropertyRequest& request);
    pd::NtStatus proposeDataFormat2(pd::PropertyRequest& request);

    // Stream bookkeeping (EndpointWaveStream).
    void registerStream(std::uint32_t pin, EndpointWaveStream* stream);
    void unregisterStream(std::uint32_t pin, EndpointWaveStream* stream);
    pd::NtStatus updateDrmRights();

    EndpointDeviceType deviceType() const { return deviceType_; }
    IAudioAdapter* adapter() const { return adapter_; }
    std::uint32_t streamCount() const { return streamCount_; }
    std::uint32_t pinCount() const { return filter_.pinCount; }

private:
    PinKind pinKind(std::uint32_t pin) const;

    EndpointDeviceType deviceType_;
    pd::FilterDescriptor filter_;
    const EndpointPinFormats* pinFormats_;
    std::uint32_t pinFormatCount_;
    std::uint16_t deviceMaxChannels_;
    std::uint32_t endpointFlags_;
    const EndpointDescriptor* endpoint_;
    IAudioAdapter* adapter_;  // not referenced: the adapter outlives its ports
    void* deviceContext_;
    pd::IPortEvents* portEvents_ = nullptr;
    pd::IDrmPort2* drmPort_ = nullptr;
    std::uint32_t maxStreams_ = 0;
    std::uint32_t streamCount_ = 0;                 // guarded by lock_
    EndpointWaveStream** renderStreams_ = nullptr;  // guarded by lock_; speaker only
    std::uint32_t mixedContentId_ = 0;
    pd::DrmRights mixedRights_{};
    mutable pd::SpinLock lock_;
};

pd::NtStatus createWaveMiniport(pd::IUnknownLike** out, const pd::Guid& classId,
                                pd::IUnknownLike* outer, std::uint32_t poolFlags,
                                IAudioAdapter* adapter, void* deviceContext,
                                const EndpointDescriptor* endpoint);

// The handler of every wave-filter property item.
pd::NtStatus waveFilterProperty(pd::PropertyRequest& request);

// Parses a signal-processing attribute list (a KSMULTIPLE_ITEM of
// KSATTRIBUTEs) of `size` bytes; the last mode attribute wins.
pd::NtStatus parseSignalProcessingMode(const void* list, std::size_t size, pd::Guid* mode);

// The WAVEFORMATEX inside a data format of `formatBytes` bytes, or null.
const pd::WaveFormatEx* extractWaveFormat(const pd::KsDataFormat* format, std::size_t formatBytes);

// The wave filter descriptors and pin format tables.
const pd::FilterDescriptor& speakerWaveFilter();
const pd::FilterDescriptor& micWaveFilter();
extern const pd::KsDataRange kAnalogBridgeRange;

}  // namespace audiodriver
