#pragma once

#include <atomic>
#include <cstdint>

#include "audiodriver/IAudioAdapter.h"

// The one object per started device: it owns the framework device, the
// mixer controls (one volume and one mute value per topology node id), the
// cache of installed subdevices, the power answers and the engine-event
// helper. At most one adapter lives per driver image.
//
// Threads: PASSIVE level, serialised by the Plug and Play manager and the
// ports; writeEtwEvent also at DISPATCH (it only forwards).
namespace audiodriver {

inline constexpr std::uint32_t kMixerNodes = 20;
inline constexpr std::uint32_t kMaxSubdeviceNameChars = 259;

struct MixerControlState {
    std::int32_t mute[kMixerNodes];
    std::int32_t volume[kMixerNodes];
};

struct SubdeviceCacheEntry {
    SubdeviceCacheEntry* next;
    char name[kMaxSubdeviceNameChars + 1];
    pd::IUnknownLike* port;
    pd::IUnknownLike* miniport;
    pd::IAdapterPowerManagement* powerInterface;
};

class AudioAdapter final : public pd::UnknownObject,
                           public IAudioAdapter,
                           public pd::IAdapterPowerManagement {
public:
    // One reference in *out; kStatusDeviceBusy while another adapter lives.
    static pd::NtStatus create(AudioAdapter** out, std::uint32_t poolFlags);
    static int liveAdapters();

    PORTDRIVER_FORWARD_UNKNOWN
    pd::NtStatus nonDelegatingQueryInterface(const pd::Guid& iid, void** out) override;

    pd::NtStatus init(pd::DeviceObject* deviceObject) override;
    pd::DeviceObject* getPhysicalDeviceObject() override { return physicalDeviceObject_; }
    std::int32_t getMixerMute(std::uint32_t node, std::uint32_t channel) override;
    void setMixerMute(std::uint32_t node, std::uint32_t channel, std::int32_t value) override;
    std::int32_t getMixerVolume(std::uint32_t node, std::uint32_t channel) override;
    void setMixerVolume(std::uint32_t node, std::uint32_t channel, std::int32_t value) override;
    void resetMixerControls() override;
    pd::NtStatus writeEtwEvent(std::uint32_t eventType, std::uint64_t data1, std::uint64_t data2,
                               std::uint64_t data3, std::uint64_t data4) override;
    void setEtwHelper(pd::IPortClsEtwHelper* helper) override;
    pd::NtStatus installSubdevice(pd::Irp* irp, const char* name, const char* templateName,
                                  const pd::Guid& portClassId, const pd::Guid& miniportClassId,
                                  MiniportCreateFunction create,
                                  std::uint32_t interfacePropertyCount, void* deviceContext,
                                  const EndpointDescriptor* endpoint, pd::ResourceList* resources,
                                  const pd::Guid& portIid, pd::IUnknownLike** portInterface,
                                  pd::IUnknownLike** portUnknown,
                                  pd::IUnknownLike** miniportUnknown) override;
    pd::NtStatus unregisterSubdevice(pd::IUnknownLike* port) override;
    pd::NtStatus connectTopologies(pd::IUnknownLike* topologyPort, pd::IUnknownLike* wavePort,
                                   const PhysicalConnection* connections,
                                   std::uint32_t count) override;
    pd::NtStatus disconnectTopologies(pd::IUnknownLike* topologyPort, pd::IUnknownLike* wavePort,
                                      const PhysicalConnection* connections,
                                      std::uint32_t count) override;
    pd::NtStatus installEndpoint(pd::Irp* irp, const EndpointDescriptor* endpoint,
                                 void* deviceContext, pd::IUnknownLike** topologyPort,
                                 pd::IUnknownLike** wavePort, pd::IUnknownLike** topologyMiniport,
                                 pd::IUnknownLike** waveMiniport) override;
    void clearSubdeviceCache() override;

    // Subdevice cache.
    pd::NtStatus cacheSubdevice(const char* name, pd::IUnknownLike* port,
                                pd::IUnknownLike* miniport);
    pd::NtStatus findCachedSubdevice(const char* name, pd::IUnknownLike** port,
                                     pd::IUnknownLike** miniport);
    pd::NtStatus removeCachedSubdevice(const char* name);

    // IAdapterPowerManagement.
    void powerChangeState(std::uint32_t newState) override;
    pd::NtStatus queryPowerChangeState(std::uint32_t newState) override;
    pd::NtStatus queryDeviceCapabilities(void* capabilities) override;

    std::uint32_t powerState() const { return powerState_; }

    // The framework driver object of this image (set by the driver entry).
    static void setFrameworkDriver(pd::WdfHandle driver);

    AudioAdapter() = default;
    ~AudioAdapter() override;

private:
    pd::DeviceObject* deviceObject_ = nullptr;
    pd::DeviceObject* physicalDeviceObject_ = nullptr;
    pd::WdfHandle wdfDevice_ = nullptr;
    std::uint32_t powerState_ = 0;
    MixerControlState* mixerControls_ = nullptr;
    pd::IPortClsEtwHelper* etwHelper_ = nullptr;
    SubdeviceCacheEntry* subdevices_ = nullptr;
};

}  // namespace audiodriver
