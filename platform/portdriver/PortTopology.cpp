/*
 * Binds a topology miniport to its port. The init method queries the miniport for its topology
 * interface, initialises it with this port, and stores it in the base class once that succeeded.
 * Interface ids unknown here go on to queryCommon.
 */
#include "platform/portdriver/PortTopology.h"

#include "platform/portdriver/Irql.h"

namespace platform::portdriver {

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
    const NtStatus status = topology->init(adapter, resources, this);
    if (!ntSuccess(status)) {
        // The reference taken by queryAs is not passed on when init fails, so it is dropped here.
        topology->release();
        return status;
    }
    keepMiniport(topology);
    return kStatusSuccess;
}

}  // namespace platform::portdriver
