#pragma once

#include <atomic>
#include <cstdint>

#include "platform/portdriver/PortClass.h"

// The topology port and the WaveRT port of the framework (what PcNewPort
// creates), and the WaveRT port stream that allocates a stream's cyclic
// buffer. A port holds its miniport from init() on and publishes the
// miniport's filter description.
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

class PortTopology final : public PortBase, public IPortTopology {
public:
    PORTDRIVER_FORWARD_UNKNOWN
    NtStatus nonDelegatingQueryInterface(const Guid& iid, void** out) override;
    NtStatus init(DeviceObject* device, Irp* irp, IUnknownLike* miniport, IUnknownLike* adapter,
                  ResourceList* resources) override;
};

class PortWaveRT final : public PortBase,
                         public IPortWaveRT,
                         public IPortClsEtwHelper,
                         public IDrmPort2 {
public:
    PORTDRIVER_FORWARD_UNKNOWN
    NtStatus nonDelegatingQueryInterface(const Guid& iid, void** out) override;
    NtStatus init(DeviceObject* device, Irp* irp, IUnknownLike* miniport, IUnknownLike* adapter,
                  ResourceList* resources) override;
    NtStatus miniportWriteEtwEvent(std::uint32_t eventType, std::uint64_t data1,
                                   std::uint64_t data2, std::uint64_t data3,
                                   std::uint64_t data4) override;
    NtStatus createContentMixed(const std::uint32_t* ids, std::uint32_t count,
                                std::uint32_t* mixedId) override;
    NtStatus destroyContent(std::uint32_t id) override;
    NtStatus getContentRights(std::uint32_t id, DrmRights* rights) override;

    // Opens a pin instance: a port stream plus the miniport's new stream.
    NtStatus newStream(std::uint32_t pin, bool capture, const KsDataFormat* format,
                       std::size_t formatBytes, IMiniportWaveRTStream** stream);

    std::uint32_t etwEvents(std::uint32_t eventType) const;
    int liveContents() const { return liveContents_.load(); }

private:
    std::atomic<std::uint32_t> etwCounts_[16] = {};
    std::atomic<std::uint32_t> nextContentId_{1};
    std::atomic<int> liveContents_{0};
};

class PortWaveRTStream final : public UnknownObject, public IPortWaveRTStream {
public:
    PORTDRIVER_FORWARD_UNKNOWN
    NtStatus nonDelegatingQueryInterface(const Guid& iid, void** out) override;
    Mdl* allocatePagesForMdl(std::uint64_t highestAddress, std::size_t size) override;
    void* mapAllocatedPages(Mdl* mdl) override;
    void unmapAllocatedPages(void* address, Mdl* mdl) override;
    void freePagesFromMdl(Mdl* mdl) override;

    // Test seam: the next `count` page allocations of any port stream fail.
    static void injectAllocationFailures(int count);
};

}  // namespace platform::portdriver
