#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/portdriver/PortBase.h"

// The WaveRT port (PcNewPort with the WaveRT class): opens pin instances,
// counts the engine events its miniport writes and plays the DRM port.
//
// Threads: owns none. Init and newStream run at PASSIVE level on the host's
// thread; the event counters and content ids are atomics, written from the
// streams' timer threads as well.
namespace platform::portdriver {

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

}  // namespace platform::portdriver
