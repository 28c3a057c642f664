/*
 * Implements the topology port, the WaveRT port and the WaveRT port stream. A port's init queries
 * the miniport for the matching interface, initialises it and hands the reference to the base,
 * which keeps it with the miniport's filter description. Opening a stream later goes through that
 * stored pointer, so init has to come first. Unregister requests take another path, from the
 * device to its port class. Port streams hand out buffer memory and share one failure counter.
 */
#include "platform/portdriver/Ports.h"

#include "platform/portdriver/Irql.h"
#include "platform/portdriver/PortClassDevice.h"

namespace platform::portdriver {

namespace {
std::atomic<int> pageFailures{0};
}

PortBase::~PortBase() {
    releaseAndClear(miniport_);
}

// Serves as the last step of a port's query: the derived class tries its own ids first and comes
// here for the shared interfaces. The unknown id is not handled here, because each port answers it
// with its own port interface.
NtStatus PortBase::queryCommon(const Guid& iid, void** out) {
    if (iid == IUnregisterSubdevice::kIid) {
        return answer(static_cast<IUnregisterSubdevice*>(this), out);
    }
    if (iid == IUnregisterPhysicalConnection::kIid) {
        return answer(static_cast<IUnregisterPhysicalConnection*>(this), out);
    }
    if (iid == IPortEvents::kIid) {
        return answer(static_cast<IPortEvents*>(this), out);
    }
    return miss(out);
}

void PortBase::releaseMiniport() {
    // The description was obtained from the miniport, so the pointer is dropped before the
    // reference that may be keeping the miniport alive.
    description_ = nullptr;
    releaseAndClear(miniport_);
}

// Takes over the caller's reference and adds none. In both init methods this is the reference that
// queryAs took, which is why they do not release the miniport on success.
void PortBase::keepMiniport(IMiniport* miniport) {
    // On a repeated init the earlier miniport is let go here; otherwise its reference would leak.
    releaseAndClear(miniport_);
    miniport_ = miniport;
    // Starting from null means that a miniport which writes nothing leaves no description, rather
    // than the previous miniport's one.
    const FilterDescriptor* description = nullptr;
    miniport_->getDescription(&description);
    description_ = description;
}

NtStatus PortBase::unregisterSubdevice(DeviceObject* device, IUnknownLike* port) {
    assertIrqlAtMost(Irql::Passive, "UnregisterSubdevice");
    if (device == nullptr || device->portClass == nullptr) {
        return kStatusInvalidParameter;
    }
    return device->portClass->removeSubdevice(port);
}

NtStatus PortBase::unregisterPhysicalConnection(DeviceObject* device, IUnknownLike* fromPort,
                                                std::uint32_t fromPin, IUnknownLike* toPort,
                                                std::uint32_t toPin) {
    assertIrqlAtMost(Irql::Passive, "UnregisterPhysicalConnection");
    if (device == nullptr || device->portClass == nullptr) {
        return kStatusInvalidParameter;
    }
    // The braces fill the connection by position, source port and pin first, then destination port
    // and pin, so the order has to match the fields.
    return device->portClass->removeConnection({fromPort, fromPin, toPort, toPin});
}

void PortBase::generateEventList(const Guid*, std::uint32_t, bool, std::uint32_t, bool,
                                 std::uint32_t) {
    // The arguments are ignored; a call only raises the number that eventsGenerated returns.
    eventsGenerated_.fetch_add(1);
}

NtStatus PortTopology::nonDelegatingQueryInterface(const Guid& iid, void** out) {
    if (iid == kIidUnknown || iid == IPort::kIid || iid == IPortTopology::kIid) {
        return answer(static_cast<IPortTopology*>(this), out);
    }
    return queryCommon(iid, out);
}

NtStatus PortTopology::init(DeviceObject*, Irp*, IUnknownLike* miniport, IUnknownLike* adapter,
                            ResourceList* resources) {
    assertIrqlAtMost(Irql::Passive, "PortTopology::init");
    IMiniportTopology* topology = nullptr;
    if (NtStatus status = queryAs(miniport, &topology); !ntSuccess(status)) {
        return status;
    }
    // The miniport is given this port before keepMiniport has run, so during a first init
    // miniport() still returns null.
    const NtStatus status = topology->init(adapter, resources, this);
    if (!ntSuccess(status)) {
        topology->release();
        return status;
    }
    keepMiniport(topology);
    return kStatusSuccess;
}

NtStatus PortWaveRT::nonDelegatingQueryInterface(const Guid& iid, void** out) {
    if (iid == kIidUnknown || iid == IPort::kIid || iid == IPortWaveRT::kIid) {
        return answer(static_cast<IPortWaveRT*>(this), out);
    }
    if (iid == IPortClsEtwHelper::kIid) {
        return answer(static_cast<IPortClsEtwHelper*>(this), out);
    }
    if (iid == IDrmPort2::kIid) {
        return answer(static_cast<IDrmPort2*>(this), out);
    }
    return queryCommon(iid, out);
}

NtStatus PortWaveRT::init(DeviceObject*, Irp*, IUnknownLike* miniport, IUnknownLike* adapter,
                          ResourceList* resources) {
    assertIrqlAtMost(Irql::Passive, "PortWaveRT::init");
    IMiniportWaveRT* wave = nullptr;
    if (NtStatus status = queryAs(miniport, &wave); !ntSuccess(status)) {
        return status;
    }
    const NtStatus status = wave->init(adapter, resources, this);
    if (!ntSuccess(status)) {
        // Balances queryAs. The port keeps nothing from a failed init, and an earlier miniport
        // stays in place.
        wave->release();
        return status;
    }
    keepMiniport(wave);
    return kStatusSuccess;
}

NtStatus PortWaveRT::miniportWriteEtwEvent(std::uint32_t eventType, std::uint64_t, std::uint64_t,
                                           std::uint64_t, std::uint64_t) {
    // Types beyond the array still report success, so a miniport sees no difference between a
    // counted and an uncounted event.
    if (eventType < 16) {
        etwCounts_[eventType].fetch_add(1);
    }
    return kStatusSuccess;
}

std::uint32_t PortWaveRT::etwEvents(std::uint32_t eventType) const {
    // Applies the same bound as the writer, so asking for type 16 gives 0 instead of reading past
    // the array.
    return eventType < 16 ? etwCounts_[eventType].load() : 0;
}

NtStatus PortWaveRT::createContentMixed(const std::uint32_t* ids, std::uint32_t count,
                                        std::uint32_t* mixedId) {
    if (ids == nullptr || count == 0 || mixedId == nullptr) {
        return kStatusInvalidParameter;
    }
    *mixedId = nextContentId_.fetch_add(1);
    // The mixed id is a fresh number and does not depend on the ids passed in, which are checked
    // for presence but not read.
    liveContents_.fetch_add(1);
    return kStatusSuccess;
}

NtStatus PortWaveRT::destroyContent(std::uint32_t id) {
    // Id 0 does not stand for a created content, so destroying it succeeds and leaves the live
    // count alone.
    if (id != 0) {
        liveContents_.fetch_sub(1);
    }
    return kStatusSuccess;
}

NtStatus PortWaveRT::getContentRights(std::uint32_t id, DrmRights* rights) {
    if (rights == nullptr || id == 0) {
        return kStatusInvalidParameter;
    }
    *rights = DrmRights{};
    // Any nonzero id gets the same default rights; no record of the id is looked up.
    return kStatusSuccess;
}

NtStatus PortWaveRT::newStream(std::uint32_t pin, bool capture, const KsDataFormat* format,
                               std::size_t formatBytes, IMiniportWaveRTStream** stream) {
    assertIrqlAtMost(Irql::Passive, "PortWaveRT::newStream");
    *stream = nullptr;
    IMiniportWaveRT* wave = nullptr;
    // Without a kept miniport the query is skipped, and both cases give the same device state
    // error.
    if (miniport() == nullptr || !ntSuccess(queryAs(miniport(), &wave))) {
        return kStatusInvalidDeviceState;
    }
    PortWaveRTStream* portStream =
        newPoolObject<PortWaveRTStream>(PoolType::NonPagedNx, kPortStreamTag);
    if (portStream == nullptr) {
        wave->release();
        return kStatusInsufficientResources;
    }
    // Moves the count from 0 to 1 for the length of the call. If the miniport adds its own
    // reference the count is 2, and the release below leaves 1; if it adds none, that release
    // destroys the port stream.
    portStream->nonDelegatingAddRef();
    const NtStatus status = wave->newStream(stream, portStream, pin, capture, format, formatBytes);
    portStream->release();  // the miniport's stream holds its own reference when it needs one
    wave->release();
    return status;
}

NtStatus PortWaveRTStream::nonDelegatingQueryInterface(const Guid& iid, void** out) {
    if (iid == kIidUnknown || iid == IPortWaveRTStream::kIid) {
        return answer(static_cast<IPortWaveRTStream*>(this), out);
    }
    return miss(out);
}

Mdl* PortWaveRTStream::allocatePagesForMdl(std::uint64_t, std::size_t size) {
    assertIrqlAtMost(Irql::Apc, "AllocatePagesForMdl");
    if (int left = pageFailures.load(); left > 0) {
        // With a count of 2, two calls fail as it goes from 2 to 1 to 0, and the third call
        // allocates normally.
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
        freePool(mdl, kBufferPagesTag);
        return nullptr;
    }
    mdl->size = size;
    return mdl;
}

void* PortWaveRTStream::mapAllocatedPages(Mdl* mdl) {
    // The data block is ordinary pool memory that is already addressable, so mapping needs no work
    // and can be repeated.
    return mdl == nullptr ? nullptr : mdl->address;
}

// Nothing to undo, since mapping created nothing; the memory stays valid until freePagesFromMdl.
void PortWaveRTStream::unmapAllocatedPages(void*, Mdl*) {
}

void PortWaveRTStream::freePagesFromMdl(Mdl* mdl) {
    if (mdl == nullptr) {
        return;
    }
    // The data block has to go first, because its address is read from the descriptor that the
    // next line frees.
    freePool(mdl->address, kBufferPagesTag);
    freePool(mdl, kBufferPagesTag);
}

void PortWaveRTStream::injectAllocationFailures(int count) {
    pageFailures.store(count);
}

}  // namespace platform::portdriver
