#pragma once

#include <cstdint>

#include "audiodriver/EndpointDescriptor.h"
#include "audiodriver/IAudioAdapter.h"

// The topology miniport of both endpoints ("TopologySpeaker",
// "TopologyMicArray1"): it publishes the endpoint's topology filter (a
// volume node and a mute node between its two pins) and answers the node
// properties (stored in the adapter's mixer controls, which change no audio)
// and the filter properties (jack descriptions; for the microphone also the
// array geometry, signal-to-noise ratio and sensitivity).
//
// Threads: PASSIVE level; the port serialises the property requests.
namespace audiodriver {

class EndpointTopologyMiniport final : public pd::UnknownObject, public pd::IMiniportTopology {
public:
    EndpointTopologyMiniport(const EndpointDescriptor* endpoint)
        : deviceType_(endpoint->deviceType),
          filter_(endpoint->topologyFilter),
          channelCount_(endpoint->deviceMaxChannels) {}
    ~EndpointTopologyMiniport() override;

    PORTDRIVER_FORWARD_UNKNOWN
    pd::NtStatus nonDelegatingQueryInterface(const pd::Guid& iid, void** out) override;
    pd::NtStatus getDescription(const pd::FilterDescriptor** description) override;
    pd::NtStatus dataRangeIntersection(std::uint32_t pinId, const pd::KsDataRange* clientRange,
                                       const pd::KsDataRange* ownRange, std::uint32_t outputSize,
                                       void* result, std::uint32_t* resultSize) override;
    pd::NtStatus init(pd::IUnknownLike* adapter, pd::ResourceList* resources,
                      pd::IPortTopology* port) override;

    EndpointDeviceType deviceType() const { return deviceType_; }
    std::uint32_t channelCount() const { return channelCount_; }
    IAudioAdapter* adapter() const { return adapter_; }

private:
    EndpointDeviceType deviceType_;
    const pd::FilterDescriptor* filter_;
    std::uint32_t channelCount_;
    IAudioAdapter* adapter_ = nullptr;       // one reference after init
    pd::IPortEvents* portEvents_ = nullptr;  // one reference after init
};

pd::NtStatus createSpeakerTopologyMiniport(pd::IUnknownLike** out, const pd::Guid& classId,
                                           pd::IUnknownLike* outer, std::uint32_t poolFlags,
                                           IAudioAdapter* adapter, void* deviceContext,
                                           const EndpointDescriptor* endpoint);
pd::NtStatus createMicTopologyMiniport(pd::IUnknownLike** out, const pd::Guid& classId,
                                       pd::IUnknownLike* outer, std::uint32_t poolFlags,
                                       IAudioAdapter* adapter, void* deviceContext,
                                       const EndpointDescriptor* endpoint);

// Property handlers named by the topology filter descriptors.
pd::NtStatus topologyNodeProperty(pd::PropertyRequest& request);
pd::NtStatus speakerTopologyFilterProperty(pd::PropertyRequest& request);
pd::NtStatus micTopologyFilterProperty(pd::PropertyRequest& request);

// The topology filter descriptors.
const pd::FilterDescriptor& speakerTopologyFilter();
const pd::FilterDescriptor& micTopologyFilter();

// Fixed property values.
inline constexpr std::int32_t kMicSignalToNoiseRatio = 0x00420000;  // 66.0 dB (16.16)
inline constexpr std::int32_t kMicSensitivity = static_cast<std::int32_t>(0xFFE88000u);  // -23.5
inline constexpr std::int32_t kVolumeMinimum = static_cast<std::int32_t>(0xFFA00000u);   // -96 dB
inline constexpr std::int32_t kVolumeStep = 0x8000;                                      // 0.5 dB
inline constexpr std::uint32_t kAllChannels = 0xFFFFFFFFu;

}  // namespace audiodriver
