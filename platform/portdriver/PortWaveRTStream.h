#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/portdriver/PortBase.h"

// The port stream of a WaveRT pin instance: allocates and maps the pages of
// the stream's cyclic buffer (pool tag "PcMd").
//
// Threads: owns none; called at PASSIVE level by the miniport's stream.
namespace platform::portdriver {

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
