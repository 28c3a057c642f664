/*
 * Connects a WaveRT miniport to its port and opens streams on it. The init method stores the
 * miniport in the base class, and newStream queries that stored pointer again, so it fails while
 * no miniport is kept. Event and content calls never reach the miniport; they work on atomics in
 * the port itself.
 */
#include "platform/portdriver/PortWaveRT.h"

#include "platform/portdriver/Irql.h"
#include "platform/portdriver/PortWaveRTStream.h"

namespace platform::portdriver {

NtStatus PortWaveRT::nonDelegatingQueryInterface(const Guid& iid, void** out) {
    if (iid == kIidUnknown || iid == IPort::kIid || iid == IPortWaveRT::kIid) {
        // The cast selects the right base subobject, because the pointer travels as void and
        // queryAs casts it straight back to the interface type.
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
        wave->release();
        return status;
    }
    keepMiniport(wave);
    return kStatusSuccess;
}

NtStatus PortWaveRT::miniportWriteEtwEvent(std::uint32_t eventType, std::uint64_t, std::uint64_t,
                                           std::uint64_t, std::uint64_t) {
    // The array has 16 slots, so type 15 is counted in the last one and type 16 is accepted
    // without being counted.
    if (eventType < 16) {
        etwCounts_[eventType].fetch_add(1);
    }
    return kStatusSuccess;
}

std::uint32_t PortWaveRT::etwEvents(std::uint32_t eventType) const {
    return eventType < 16 ? etwCounts_[eventType].load() : 0;
}

NtStatus PortWaveRT::createContentMixed(const std::uint32_t* ids, std::uint32_t count,
                                        std::uint32_t* mixedId) {
    if (ids == nullptr || count == 0 || mixedId == nullptr) {
        return kStatusInvalidParameter;
    }
    *mixedId = nextContentId_.fetch_add(1);
    // Ids start at 1, so the first two calls give 1 and 2, and 0 can stand for no content in the
    // calls below.
    liveContents_.fetch_add(1);
    return kStatusSuccess;
}

NtStatus PortWaveRT::destroyContent(std::uint32_t id) {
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
    return kStatusSuccess;
}

NtStatus PortWaveRT::newStream(std::uint32_t pin, bool capture, const KsDataFormat* format,
                               std::size_t formatBytes, IMiniportWaveRTStream** stream) {
    assertIrqlAtMost(Irql::Passive, "PortWaveRT::newStream");
    *stream = nullptr;
    IMiniportWaveRT* wave = nullptr;
    // The query adds a reference to the miniport, so each return after this one has to release it.
    if (miniport() == nullptr || !ntSuccess(queryAs(miniport(), &wave))) {
        return kStatusInvalidDeviceState;
    }
    PortWaveRTStream* portStream =
        newPoolObject<PortWaveRTStream>(PoolType::NonPagedNx, kPortStreamTag);
    if (portStream == nullptr) {
        wave->release();
        return kStatusInsufficientResources;
    }
    // A new pool object has no references; without this one, a paired addRef and release inside
    // the miniport would destroy the port stream during the call.
    portStream->nonDelegatingAddRef();
    const NtStatus status = wave->newStream(stream, portStream, pin, capture, format, formatBytes);
    portStream->release();  // the miniport's stream holds its own reference when it needs one
    wave->release();
    return status;
}

}  // namespace platform::portdriver
