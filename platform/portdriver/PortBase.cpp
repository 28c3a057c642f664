/*
 * Holds what the ports share: the reference to their miniport with its filter description, the
 * lookup of three common interfaces, and the removal of subdevices and connections. Removal is
 * passed on to the port-class part of the device.
 */
#include "platform/portdriver/PortBase.h"

#include "platform/portdriver/Irql.h"
#include "platform/portdriver/PortClassDevice.h"

namespace platform::portdriver {

PortBase::~PortBase() {
    releaseAndClear(miniport_);
}

NtStatus PortBase::queryCommon(const Guid& iid, void** out) {
    if (iid == IUnregisterSubdevice::kIid) {
        // The cast picks the base subobject before the address becomes void*; each interface has
        // its own, and a caller using the wrong one would call through the wrong table.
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
    // The description belongs to the miniport, so the pointer is dropped before the reference that
    // keeps it valid.
    description_ = nullptr;
    releaseAndClear(miniport_);
}

// Adds no reference although the miniport is released later, so the caller hands one over. The
// pointer must not be null, since it is used at once.
void PortBase::keepMiniport(IMiniport* miniport) {
    releaseAndClear(miniport_);
    miniport_ = miniport;
    // Starts as null, so a miniport that supplies nothing leaves description_ null and not
    // pointing at the previous miniport's data.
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
    return device->portClass->removeConnection({fromPort, fromPin, toPort, toPin});
}

void PortBase::generateEventList(const Guid*, std::uint32_t, bool, std::uint32_t, bool,
                                 std::uint32_t) {
    eventsGenerated_.fetch_add(1);
}

}  // namespace platform::portdriver
