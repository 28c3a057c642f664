/*
 * Provides the memory of a stream's buffer as a descriptor plus one data block, both from the pool
 * under the same tag. Mapping returns the address stored at allocation, and freeing gives back
 * both blocks. A counter shared by all streams makes allocations fail on request.
 */
#include "platform/portdriver/PortWaveRTStream.h"

#include <atomic>

#include "platform/portdriver/Irql.h"

namespace platform::portdriver {

namespace {
std::atomic<int> pageFailures{0};
}  // namespace

NtStatus PortWaveRTStream::nonDelegatingQueryInterface(const Guid& iid, void** out) {
    if (iid == kIidUnknown || iid == IPortWaveRTStream::kIid) {
        return answer(static_cast<IPortWaveRTStream*>(this), out);
    }
    return miss(out);
}

Mdl* PortWaveRTStream::allocatePagesForMdl(std::uint64_t, std::size_t size) {
    assertIrqlAtMost(Irql::Apc, "AllocatePagesForMdl");
    // An injected failure is used up before the size is looked at, so a zero-size request spends
    // one too.
    if (int left = pageFailures.load(); left > 0) {
        pageFailures.store(left - 1);
        return nullptr;
    }
    if (size == 0) {
        return nullptr;
    }
    auto* mdl = static_cast<Mdl*>(allocatePool(PoolType::NonPagedNx, sizeof(Mdl), kBufferPagesTag));
    if (mdl == nullptr) {
        return nullptr;
    }
    mdl->address = allocatePool(PoolType::NonPagedNx, size, kBufferPagesTag);
    if (mdl->address == nullptr) {
        // The caller gets null and could not free the descriptor itself.
        freePool(mdl, kBufferPagesTag);
        return nullptr;
    }
    mdl->size = size;
    return mdl;
}

void* PortWaveRTStream::mapAllocatedPages(Mdl* mdl) {
    return mdl == nullptr ? nullptr : mdl->address;
}

void PortWaveRTStream::unmapAllocatedPages(void*, Mdl*) {
}

void PortWaveRTStream::freePagesFromMdl(Mdl* mdl) {
    if (mdl == nullptr) {
        return;
    }
    freePool(mdl->address, kBufferPagesTag);
    freePool(mdl, kBufferPagesTag);
}

void PortWaveRTStream::injectAllocationFailures(int count) {
    pageFailures.store(count);
}

}  // namespace platform::portdriver
