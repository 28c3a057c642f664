#pragma once

#include <atomic>
#include <cstdint>

#include "platform/portdriver/PortClass.h"

// What the framework's ports share: the miniport they hold from init() on
// (and publish the filter description of), and the unregistration and event
// interfaces the port class offers drivers.
// Threads: PASSIVE level, serialised by the host.
namespace platform::portdriver {

inline constexpr std::uint32_t kPortTag = poolTag("PcPt");
inline constexpr std::uint32_t kPortStreamTag = poolTag("PcSt");
inline constexpr std::uint32_t kBufferPagesTag = poolTag("PcMd");

class PortBase : public UnknownObject,
                 public IUnregisterSubdevice,
                 public IUnregisterPhysicalConnection,
                 public IPortEvents {
public:
    PORTDRIVER_FORWARD_UNKNOWN
    NtStatus unregisterSubdevice(DeviceObject* device, IUnknownLike* port) override;
    NtStatus unregisterPhysicalConnection(DeviceObject* device, IUnknownLike* fromPort,
                                          std::uint32_t fromPin, IUnknownLike* toPort,
                                          std::uint32_t toPin) override;
    void generateEventList(const Guid* set, std::uint32_t eventId, bool pinEvent,
                           std::uint32_t pinId, bool nodeEvent, std::uint32_t nodeId) override;

    IMiniport* miniport() const { return miniport_; }
    // Drops the miniport when the subdevice is unregistered or the device
    // stops (miniports hold port interfaces, so the reference cycle is
    // broken here, as the port class does at teardown).
    void releaseMiniport();
    const FilterDescriptor* description() const { return description_; }
    std::uint32_t eventsGenerated() const { return eventsGenerated_.load(); }

protected:
    PortBase() = default;
    ~PortBase() override;
    NtStatus queryCommon(const Guid& iid, void** out);
    // Keeps the miniport and its description once its init succeeded.
    void keepMiniport(IMiniport* miniport);

private:
    IMiniport* miniport_ = nullptr;  // one reference
    const FilterDescriptor* description_ = nullptr;
    std::atomic<std::uint32_t> eventsGenerated_{0};
};

}  // namespace platform::portdriver
