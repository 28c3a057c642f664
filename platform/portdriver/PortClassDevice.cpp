/*
 * Keeps the lists behind one adapter device and the references that go with them. Subdevices and
 * the power interface are held by reference, while connections store bare port pointers and are
 * valid only as long as their ports are registered. For that reason connections are accepted only
 * between registered ports and are dropped before the ports are released.
 */
#include "platform/portdriver/PortClassDevice.h"

#include <algorithm>

#include "platform/portdriver/PortBase.h"

namespace platform::portdriver {

PortClassDevice::~PortClassDevice() {
    teardown();
}

NtStatus PortClassDevice::addSubdevice(const std::string& name, IUnknownLike* port) {
    if (port == nullptr || name.empty()) {
        return kStatusInvalidParameter;
    }
    // The name is checked before the capacity, so a duplicate name on a full device reports the
    // collision.
    for (const Subdevice& existing : subdevices_) {
        if (existing.name == name) {
            return kStatusObjectNameCollision;
        }
    }
    if (subdevices_.size() >= maxSubdevices_) {
        return kStatusInsufficientResources;
    }
    port->addRef();
    subdevices_.push_back({name, port});
    return kStatusSuccess;
}

NtStatus PortClassDevice::removeSubdevice(IUnknownLike* port) {
    // Ports are matched by pointer value, so callers must pass the same IUnknownLike pointer they
    // registered.
    auto it = std::find_if(subdevices_.begin(), subdevices_.end(),
                           [port](const Subdevice& s) { return s.port == port; });
    if (it == subdevices_.end()) {
        return kStatusNotFound;
    }
    // Copied out because erasing the entry invalidates `it`.
    IUnknownLike* held = it->port;
    subdevices_.erase(it);
    if (auto* base = dynamic_cast<PortBase*>(held)) {
        base->releaseMiniport();
    }
    std::erase_if(connections_,
                  [port](const Connection& c) { return c.fromPort == port || c.toPort == port; });
    // Comes last, since this may be the final reference and the steps above still use the port.
    held->release();
    return kStatusSuccess;
}

NtStatus PortClassDevice::addConnection(const Connection& connection) {
    auto registered = [this](IUnknownLike* port) {
        return std::any_of(subdevices_.begin(), subdevices_.end(),
                           [port](const Subdevice& s) { return s.port == port; });
    };
    if (!registered(connection.fromPort) || !registered(connection.toPort)) {
        return kStatusInvalidParameter;
    }
    connections_.push_back(connection);
    return kStatusSuccess;
}

NtStatus PortClassDevice::removeConnection(const Connection& connection) {
    auto it = std::find_if(connections_.begin(), connections_.end(), [&](const Connection& c) {
        return c.fromPort == connection.fromPort && c.fromPin == connection.fromPin &&
               c.toPort == connection.toPort && c.toPin == connection.toPin;
    });
    if (it == connections_.end()) {
        return kStatusNotFound;
    }
    connections_.erase(it);
    return kStatusSuccess;
}

void PortClassDevice::addInterface(const DeviceInterface& deviceInterface) {
    for (const DeviceInterface& existing : interfaces_) {
        if (existing.category == deviceInterface.category &&
            existing.referenceString == deviceInterface.referenceString) {
            return;
        }
    }
    interfaces_.push_back(deviceInterface);
}

void PortClassDevice::setPowerManagement(IAdapterPowerManagement* power) {
    // The new reference is taken before the old one is dropped, so setting the same interface
    // again cannot destroy it in between.
    if (power != nullptr) {
        power->addRef();
    }
    releaseAndClear(power_);
    power_ = power;
}

void PortClassDevice::teardown() {
    connections_.clear();
    // Goes from the last registered to the first, and removes each entry before its port is
    // released. The device interfaces are kept.
    while (!subdevices_.empty()) {
        IUnknownLike* port = subdevices_.back().port;
        subdevices_.pop_back();
        if (auto* base = dynamic_cast<PortBase*>(port)) {
            base->releaseMiniport();
        }
        port->release();
    }
    releaseAndClear(power_);
}

}  // namespace platform::portdriver
