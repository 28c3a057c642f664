/*
 * Takes one adapter driver through its life: the entry function fills the driver object, the
 * add-device routine yields the functional device, and Plug and Play IRPs then go to the driver's
 * own dispatch routine. The calls build on each other, as addDevice needs a loaded driver and
 * sendPnp needs a device. The query methods build fresh views from the device's port class data on
 * each call, and property requests and stream opening find their subdevice by name through those
 * views.
 */
#include "platform/portdriver/DeviceHost.h"

#include "platform/portdriver/PortClassDevice.h"
#include "platform/portdriver/PortWaveRT.h"

namespace platform::portdriver {

DeviceHost::DeviceHost() = default;

DeviceHost::~DeviceHost() {
    // The device goes before the driver, because its removal IRP is dispatched through a routine
    // of the driver.
    if (device_ != nullptr) {
        removeDevice();
    }
    if (loaded_) {
        unloadDriver();
    }
}

NtStatus DeviceHost::loadDriver(DriverEntryFunction entry, const std::string& registryPath) {
    if (loaded_ || entry == nullptr) {
        return kStatusInvalidDeviceState;
    }
    // Starting from an empty object leaves no routine behind from an earlier driver or a failed
    // entry.
    driver_ = DriverObject{};
    const NtStatus status = entry(&driver_, registryPath.c_str());
    loaded_ = ntSuccess(status);
    return status;
}

NtStatus DeviceHost::addDevice() {
    if (!loaded_ || device_ != nullptr || driver_.addDevice == nullptr) {
        return kStatusInvalidDeviceState;
    }
    physicalDevice_ = DeviceObject{};
    const NtStatus status = driver_.addDevice(&driver_, &physicalDevice_);
    if (ntSuccess(status)) {
        // The driver's routine has to leave its functional device in the first extension slot of
        // the physical device. With null there, device_ stays null and later calls report an
        // invalid state.
        device_ = static_cast<DeviceObject*>(physicalDevice_.deviceExtension[0]);
    }
    return status;
}

NtStatus DeviceHost::sendPnp(std::uint8_t minorFunction) {
    if (device_ == nullptr || driver_.majorFunction[kIrpMjPnp] == nullptr) {
        return kStatusInvalidDeviceState;
    }
    Irp irp{kIrpMjPnp, minorFunction};
    return driver_.majorFunction[kIrpMjPnp](device_, &irp);
}

NtStatus DeviceHost::startDevice() {
    return sendPnp(kIrpMnStartDevice);
}

NtStatus DeviceHost::removeDevice() {
    if (device_ == nullptr) {
        return kStatusInvalidDeviceState;
    }
    // The IRP comes first because its handler receives device_. The host then deletes the port
    // class data and the device whatever status the driver returned.
    const NtStatus status = sendPnp(kIrpMnRemoveDevice);
    delete device_->portClass;
    delete device_;
    device_ = nullptr;
    // The first extension slot still holds the pointer just deleted, so the physical device is
    // reset too.
    physicalDevice_ = DeviceObject{};
    return status;
}

void DeviceHost::unloadDriver() {
    if (!loaded_) {
        return;
    }
    if (driver_.driverUnload != nullptr) {
        driver_.driverUnload(&driver_);
    }
    loaded_ = false;
}

std::vector<DeviceHost::SubdeviceView> DeviceHost::subdevices() const {
    std::vector<SubdeviceView> views;
    if (device_ == nullptr) {
        return views;
    }
    for (const auto& subdevice : device_->portClass->subdevices()) {
        SubdeviceView view;
        view.name = subdevice.name;
        // A port that is not a PortBase gives null here, which leaves the filter null as well.
        view.port = dynamic_cast<PortBase*>(subdevice.port);
        view.isWaveRT = dynamic_cast<PortWaveRT*>(subdevice.port) != nullptr;
        view.filter = view.port != nullptr ? view.port->description() : nullptr;
        views.push_back(view);
    }
    return views;
}

std::vector<DeviceHost::ConnectionView> DeviceHost::connections() const {
    std::vector<ConnectionView> views;
    if (device_ == nullptr) {
        return views;
    }
    // Ports are matched by pointer identity; one that belongs to no listed subdevice gets an empty
    // name.
    auto nameOf = [this](IUnknownLike* port) {
        for (const auto& subdevice : device_->portClass->subdevices()) {
            if (subdevice.port == port) {
                return subdevice.name;
            }
        }
        return std::string();
    };
    for (const auto& c : device_->portClass->connections()) {
        views.push_back({nameOf(c.fromPort), c.fromPin, nameOf(c.toPort), c.toPin});
    }
    return views;
}

std::vector<std::string> DeviceHost::interfaceReferences() const {
    std::vector<std::string> names;
    if (device_ != nullptr) {
        for (const auto& i : device_->portClass->interfaces()) {
            names.push_back(i.referenceString);
        }
    }
    return names;
}

const DeviceHost::SubdeviceView* DeviceHost::findSubdevice(const std::string& name,
                                                           SubdeviceView* storage) const {
    // The list is a temporary, so the match is copied to the caller's storage and the result
    // points there. With duplicate names the first one wins.
    for (const SubdeviceView& view : subdevices()) {
        if (view.name == name) {
            *storage = view;
            return storage;
        }
    }
    return nullptr;
}

NtStatus DeviceHost::propertyRequest(const std::string& subdevice, PropertyRequest& request) const {
    SubdeviceView storage;
    const SubdeviceView* view = findSubdevice(subdevice, &storage);
    // A filter is present only when the port is, so testing it first keeps port->miniport() from
    // running on a null port.
    if (view == nullptr || view->filter == nullptr || view->port->miniport() == nullptr) {
        return kStatusInvalidDeviceRequest;
    }
    const AutomationTable* table = view->filter->automation;
    if (request.node != kFilterNode) {
        if (request.node >= view->filter->nodeCount) {
            return kStatusInvalidDeviceRequest;
        }
        // The node's table replaces the filter's, with no fall back to it. With nodeCount 3, nodes
        // 0 to 2 are accepted.
        table = view->filter->nodes[request.node].automation;
    }
    if (table == nullptr) {
        return kStatusNotFound;
    }
    for (std::uint32_t i = 0; i < table->propertyCount; ++i) {
        const PropertyItem& item = table->properties[i];
        if (item.set == request.set && item.id == request.id) {
            // One shared bit is enough: flags 3 with verb 2 gives 2 and passes, while verb 0 is
            // refused. The search ends at the first item with this set and id, so a verb it lacks
            // is an invalid request, not a missing property.
            if ((item.flags & request.verb) == 0 || item.handler == nullptr) {
                return kStatusInvalidDeviceRequest;
            }
            request.majorTarget = view->port->miniport();
            return item.handler(request);
        }
    }
    return kStatusNotFound;
}

NtStatus DeviceHost::openStream(const std::string& subdevice, std::uint32_t pin, bool capture,
                                const void* dataFormat, std::size_t dataFormatBytes,
                                IMiniportWaveRTStream** stream) const {
    *stream = nullptr;
    PortWaveRT* port = wavePort(subdevice);
    if (port == nullptr) {
        return kStatusInvalidDeviceRequest;
    }
    // The cast below reads the buffer as a KsDataFormat, so it must hold at least that much; the
    // full size is passed on with it.
    if (dataFormat == nullptr || dataFormatBytes < sizeof(KsDataFormat)) {
        return kStatusInvalidParameter;
    }
    return port->newStream(pin, capture, static_cast<const KsDataFormat*>(dataFormat),
                           dataFormatBytes, stream);
}

PortWaveRT* DeviceHost::wavePort(const std::string& subdevice) const {
    SubdeviceView storage;
    const SubdeviceView* view = findSubdevice(subdevice, &storage);
    // Null stands both for an unknown name and for a subdevice whose port is not WaveRT.
    return view == nullptr ? nullptr : dynamic_cast<PortWaveRT*>(view->port);
}

}  // namespace platform::portdriver
