/*
 * Defines the contract through which port and miniport code reaches the adapter, holding no state
 * and no code of its own. Mixer calls pick a control by node and channel and carry signed 32-bit
 * values. Subdevices are installed from an endpoint's descriptor, their ports are then joined by a
 * table of physical connections, and matching calls undo both steps.
 */
#pragma once

#include <cstdint>

#include "audiodriver/EndpointDescriptor.h"
#include "platform/portdriver/PortClass.h"

// The adapter's own interface: mixer controls behind the topology nodes,
// engine events, and the installation of endpoints as subdevices.
namespace audiodriver {

class IAudioAdapter : public pd::IUnknownLike {
public:
    // As a constexpr member the id can be compared in an interface query without a separate
    // definition in a source file.
    static constexpr pd::Guid kIid = pd::guid("7EDA2950-BF9F-11D0-871F-00A0C911B544");

    virtual pd::NtStatus init(pd::DeviceObject* deviceObject) = 0;
    virtual pd::DeviceObject* getPhysicalDeviceObject() = 0;
    virtual std::int32_t getMixerMute(std::uint32_t node, std::uint32_t channel) = 0;
    virtual void setMixerMute(std::uint32_t node, std::uint32_t channel, std::int32_t value) = 0;
    virtual std::int32_t getMixerVolume(std::uint32_t node, std::uint32_t channel) = 0;
    virtual void setMixerVolume(std::uint32_t node, std::uint32_t channel, std::int32_t value) = 0;
    virtual void resetMixerControls() = 0;
    virtual pd::NtStatus writeEtwEvent(std::uint32_t eventType, std::uint64_t data1,
                                       std::uint64_t data2, std::uint64_t data3,
                                       std::uint64_t data4) = 0;
    virtual void setEtwHelper(pd::IPortClsEtwHelper* helper) = 0;
    // Results come back through the three trailing pointer-to-pointer parameters, while the
    // returned status tells success; `create` is the factory for the miniport.
    virtual pd::NtStatus installSubdevice(
        pd::Irp* irp, const char* name, const char* templateName, const pd::Guid& portClassId,
        const pd::Guid& miniportClassId, MiniportCreateFunction create,
        std::uint32_t interfacePropertyCount, void* deviceContext,
        const EndpointDescriptor* endpoint, pd::ResourceList* resources, const pd::Guid& portIid,
        pd::IUnknownLike** portInterface, pd::IUnknownLike** portUnknown,
        pd::IUnknownLike** miniportUnknown) = 0;
    virtual pd::NtStatus unregisterSubdevice(pd::IUnknownLike* port) = 0;
    // `connections` is a bare pointer, so `count` must match the number of entries in the table.
    virtual pd::NtStatus connectTopologies(pd::IUnknownLike* topologyPort,
                                           pd::IUnknownLike* wavePort,
                                           const PhysicalConnection* connections,
                                           std::uint32_t count) = 0;
    // Takes the same parameters as connectTopologies, so one table and count can serve both calls.
    virtual pd::NtStatus disconnectTopologies(pd::IUnknownLike* topologyPort,
                                              pd::IUnknownLike* wavePort,
                                              const PhysicalConnection* connections,
                                              std::uint32_t count) = 0;
    // Works on a whole endpoint: one descriptor yields a port and a miniport for both the topology
    // and the wave side.
    virtual pd::NtStatus installEndpoint(pd::Irp* irp, const EndpointDescriptor* endpoint,
                                         void* deviceContext, pd::IUnknownLike** topologyPort,
                                         pd::IUnknownLike** wavePort,
                                         pd::IUnknownLike** topologyMiniport,
                                         pd::IUnknownLike** waveMiniport) = 0;
    virtual void clearSubdeviceCache() = 0;
};

}  // namespace audiodriver
