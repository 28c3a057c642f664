/*
 * Implements the calls an adapter driver makes, from filling in the driver object to registering
 * its ports. pcInitializeAdapterDriver comes first, pcAddAdapterDevice then puts a functional
 * device above the physical one, and pcDispatchIrp runs the start routine stored with that device.
 * Registration calls check their arguments and forward to the PortClassDevice behind
 * DeviceObject::portClass, which owns the per-device state. Process-wide state is limited to the
 * table of injected failures, guarded by a mutex, and an atomic count of live framework objects.
 */
#include "platform/portdriver/PortClass.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/portdriver/Irql.h"
#include "platform/portdriver/PortBase.h"
#include "platform/portdriver/PortClassDevice.h"
#include "platform/portdriver/PortTopology.h"
#include "platform/portdriver/PortWaveRT.h"

namespace platform::portdriver {

namespace {

// What is left of one injected failure: `skip` is used up first, then `count`. An entry whose
// count has reached 0 stays in the map and behaves like no entry.
struct Injection {
    NtStatus status = kStatusSuccess;
    int count = 0;
    int skip = 0;
};

std::mutex injectionMutex;                        // guards injections
// Created on first use and never deleted, so the map stays usable while other static objects are
// destroyed at exit.
std::map<std::string, Injection>& injections() {  // guarded by injectionMutex
    static auto* map = new std::map<std::string, Injection>();
    return *map;
}

// The injected failure of `operation`, or success.
NtStatus injected(const char* operation) {
    std::lock_guard lock(injectionMutex);
    auto it = injections().find(operation);
    if (it == injections().end() || it->second.count <= 0) {
        return kStatusSuccess;
    }
    // With count 2 and skip 1, the first call takes skip to 0 and succeeds, the next two return
    // the status, and the fourth finds count 0 and succeeds again.
    if (it->second.skip > 0) {
        it->second.skip -= 1;
        return kStatusSuccess;
    }
    it->second.count -= 1;
    return it->second.status;
}

// Raised after each successful create and lowered in wdfObjectDelete, so a handle that is not
// deleted keeps it above 0.
std::atomic<int> liveWdfObjects{0};

// What a WdfHandle points to. Handles are plain void pointers, so `kind` is what tells a driver
// handle from a device handle.
struct WdfObject {
    enum class Kind { Driver, Device } kind;
    DriverObject* driver = nullptr;
    DeviceObject* device = nullptr;
    std::uint32_t poolTag = 0;
};

// The port class's own PnP dispatch and unload, installed by
// pcInitializeAdapterDriver (a driver may chain in front of them).
NtStatus defaultDispatchPnp(DeviceObject* device, Irp* irp) {
    return pcDispatchIrp(device, irp);
}

// Has nothing to free, but gives a driver that saves and chains the unload routine a non-null one
// to call.
void defaultUnload(DriverObject*) {
}

}  // namespace

void injectPortClassFailure(const std::string& operation, NtStatus status, int count, int skip) {
    std::lock_guard lock(injectionMutex);
    // Replaces an earlier entry for the same operation, including its unused skips and failures;
    // the numbers are not added up.
    injections()[operation] = {status, count, skip};
}

void clearPortClassFailures() {
    std::lock_guard lock(injectionMutex);
    injections().clear();
}

NtStatus pcInitializeAdapterDriver(DriverObject* driver, const std::string& registryPath,
                                   AddDeviceRoutine addDevice) {
    assertIrqlAtMost(Irql::Passive, "PcInitializeAdapterDriver");
    // The injected failure is looked up before the arguments are checked, so a call with bad
    // arguments also uses up one skip or one failure.
    if (NtStatus failure = injected("PcInitializeAdapterDriver"); !ntSuccess(failure)) {
        return failure;
    }
    if (driver == nullptr || addDevice == nullptr) {
        return kStatusInvalidParameter;
    }
    driver->registryPath = registryPath;
    driver->addDevice = addDevice;
    // Only the Plug and Play slot is filled; the other major functions keep the value they had.
    driver->majorFunction[kIrpMjPnp] = defaultDispatchPnp;
    driver->driverUnload = defaultUnload;
    return kStatusSuccess;
}

NtStatus pcAddAdapterDevice(DriverObject* driver, DeviceObject* physicalDevice,
                            StartDeviceRoutine start, std::uint32_t maxSubdevices, std::size_t) {
    assertIrqlAtMost(Irql::Passive, "PcAddAdapterDevice");
    if (NtStatus failure = injected("PcAddAdapterDevice"); !ntSuccess(failure)) {
        return failure;
    }
    // A physical device that already has a driver is refused, so adding the same one twice gives
    // kStatusInvalidParameter.
    if (driver == nullptr || physicalDevice == nullptr || start == nullptr ||
        physicalDevice->driver != nullptr) {
        return kStatusInvalidParameter;
    }
    // The bus's device object carries the functional device above it: the
    // host finds it through the physical device's first extension slot.
    auto* device = new DeviceObject();
    device->driver = driver;
    device->physicalDevice = physicalDevice;
    device->portClass = new PortClassDevice(start, maxSubdevices);
    // Marks the physical device as taken for the check above. Slot 0 is also how
    // ioRegisterDeviceInterface gets from the physical device to the functional one.
    physicalDevice->driver = driver;
    physicalDevice->deviceExtension[0] = device;
    return kStatusSuccess;
}

NtStatus pcDispatchIrp(DeviceObject* device, Irp* irp) {
    assertIrqlAtMost(Irql::Passive, "PcDispatchIrp");
    if (device == nullptr || irp == nullptr || device->portClass == nullptr) {
        return kStatusInvalidParameter;
    }
    if (irp->majorFunction != kIrpMjPnp) {
        return kStatusInvalidDeviceRequest;
    }
    switch (irp->minorFunction) {
        case kIrpMnStartDevice: {
            // Lives on this stack frame, so the start routine must not keep the pointer after it
            // returns.
            ResourceList resources;
            return device->portClass->startRoutine()(device, irp, &resources);
        }
        // Stop and both kinds of removal do the same work. A remove that follows a stop is
        // harmless, because teardown then finds its lists empty and the power interface cleared.
        case kIrpMnStopDevice:
        case kIrpMnRemoveDevice:
        case kIrpMnSurpriseRemoval:
            device->portClass->teardown();
            return kStatusSuccess;
        // Other minor functions, such as the query before a removal, succeed without changing any
        // state.
        default:
            return kStatusSuccess;
    }
}

NtStatus pcRegisterAdapterPowerManagement(IUnknownLike* adapter, DeviceObject* device) {
    assertIrqlAtMost(Irql::Passive, "PcRegisterAdapterPowerManagement");
    if (device == nullptr || device->portClass == nullptr) {
        return kStatusInvalidParameter;
    }
    IAdapterPowerManagement* power = nullptr;
    if (NtStatus status = queryAs(adapter, &power); !ntSuccess(status)) {
        return status;
    }
    device->portClass->setPowerManagement(power);
    // setPowerManagement has taken its own reference by now, so the one obtained from queryAs is
    // given back. Releasing it earlier could destroy the adapter object before it is stored.
    power->release();
    return kStatusSuccess;
}

NtStatus pcNewPort(IPort** port, const Guid& classId) {
    assertIrqlAtMost(Irql::Passive, "PcNewPort");
    *port = nullptr;
    if (NtStatus failure = injected("PcNewPort"); !ntSuccess(failure)) {
        return failure;
    }
    // The new object is needed under two types: PortBase for the reference count and IPort for the
    // caller. PortBase does not derive from IPort, so both pointers are set while the concrete
    // type is known.
    PortBase* object = nullptr;
    IPort* iface = nullptr;
    if (classId == kClsidPortTopology) {
        auto* topology = newPoolObject<PortTopology>(PoolType::NonPagedNx, kPortTag);
        object = topology;
        iface = topology;
    } else if (classId == kClsidPortWaveRT) {
        auto* wave = newPoolObject<PortWaveRT>(PoolType::NonPagedNx, kPortTag);
        object = wave;
        iface = wave;
    } else {
        return kStatusInvalidParameter;
    }
    // Reached only for a known class, so a null here means that the pool allocation failed. An
    // unknown class has already returned kStatusInvalidParameter.
    if (object == nullptr) {
        return kStatusInsufficientResources;
    }
    // Takes the reference that passes to the caller with `*port`.
    object->nonDelegatingAddRef();
    *port = iface;
    return kStatusSuccess;
}

NtStatus pcNewMiniport(IUnknownLike** miniport, const Guid&) {
    // This framework ships no miniports of its own.
    *miniport = nullptr;
    return kStatusInvalidParameter;
}

NtStatus pcRegisterSubdevice(DeviceObject* device, const std::string& name, IUnknownLike* port) {
    assertIrqlAtMost(Irql::Passive, "PcRegisterSubdevice");
    // Does not return early on an injected failure, unlike the other calls: injected and real
    // failures both have to reach the miniport release below.
    NtStatus status = injected("PcRegisterSubdevice");
    if (ntSuccess(status)) {
        status = (device == nullptr || device->portClass == nullptr)
                     ? kStatusInvalidParameter
                     : device->portClass->addSubdevice(name, port);
    }
    if (!ntSuccess(status)) {
        // A port that could not be registered gives up its miniport, which
        // holds interfaces of the port in turn.
        if (auto* base = dynamic_cast<PortBase*>(port)) {
            base->releaseMiniport();
        }
    }
    return status;
}

NtStatus pcRegisterPhysicalConnection(DeviceObject* device, IUnknownLike* fromPort,
                                      std::uint32_t fromPin, IUnknownLike* toPort,
                                      std::uint32_t toPin) {
    assertIrqlAtMost(Irql::Passive, "PcRegisterPhysicalConnection");
    if (NtStatus failure = injected("PcRegisterPhysicalConnection"); !ntSuccess(failure)) {
        return failure;
    }
    if (device == nullptr || device->portClass == nullptr) {
        return kStatusInvalidParameter;
    }
    // Both ports must already be registered as subdevices of this device, otherwise addConnection
    // answers kStatusInvalidParameter.
    return device->portClass->addConnection({fromPort, fromPin, toPort, toPin});
}

NtStatus pcGetPhysicalDeviceObject(DeviceObject* device, DeviceObject** physicalDevice) {
    if (device == nullptr || physicalDevice == nullptr || device->physicalDevice == nullptr) {
        return kStatusInvalidParameter;
    }
    *physicalDevice = device->physicalDevice;
    return kStatusSuccess;
}

NtStatus ioRegisterDeviceInterface(DeviceObject* physicalDevice, const Guid& category,
                                   const std::string& referenceString, std::string* symbolicLink) {
    assertIrqlAtMost(Irql::Passive, "IoRegisterDeviceInterface");
    if (NtStatus failure = injected("IoRegisterDeviceInterface"); !ntSuccess(failure)) {
        return failure;
    }
    // Expects the physical device, not the functional one, and fails until pcAddAdapterDevice has
    // filled slot 0.
    if (physicalDevice == nullptr || physicalDevice->deviceExtension[0] == nullptr) {
        return kStatusInvalidParameter;
    }
    auto* device = static_cast<DeviceObject*>(physicalDevice->deviceExtension[0]);
    // A repeated category and reference string is not stored twice, yet the call still succeeds
    // and produces the same link.
    device->portClass->addInterface({category, referenceString});
    if (symbolicLink != nullptr) {
        *symbolicLink = "\\??\\ROOT#MEDIA#0000#{" + category.toString() + "}\\" + referenceString;
    }
    return kStatusSuccess;
}

NtStatus wdfDriverCreate(DriverObject* driver, const std::string&, const WdfDriverConfig& config,
                         WdfHandle* wdfDriver) {
    assertIrqlAtMost(Irql::Passive, "WdfDriverCreate");
    *wdfDriver = nullptr;
    if (NtStatus failure = injected("WdfDriverCreate"); !ntSuccess(failure)) {
        return failure;
    }
    // The size field must hold 32 (4 bytes times 8). It is a declared value, not
    // sizeof(WdfDriverConfig), whose three fields take 12 bytes here.
    if (driver == nullptr || config.size != sizeof(std::uint32_t) * 8) {
        return kStatusInvalidParameter;
    }
    auto* object = new WdfObject{WdfObject::Kind::Driver, driver, nullptr, config.driverPoolTag};
    liveWdfObjects.fetch_add(1);
    *wdfDriver = object;
    return kStatusSuccess;
}

NtStatus wdfDeviceMiniportCreate(WdfHandle wdfDriver, DeviceObject* device, WdfHandle* wdfDevice) {
    assertIrqlAtMost(Irql::Passive, "WdfDeviceMiniportCreate");
    *wdfDevice = nullptr;
    auto* driver = static_cast<WdfObject*>(wdfDriver);
    // The kind is read through the handle, so a non-null handle must still be alive; a device
    // handle passed by mistake is rejected here.
    if (driver == nullptr || driver->kind != WdfObject::Kind::Driver || device == nullptr) {
        return kStatusInvalidParameter;
    }
    auto* object = new WdfObject{WdfObject::Kind::Device, driver->driver, device, 0};
    liveWdfObjects.fetch_add(1);
    *wdfDevice = object;
    return kStatusSuccess;
}

// Accepts null. Deleting a driver object leaves the device objects created from it alive, so each
// of those needs its own call.
void wdfObjectDelete(WdfHandle object) {
    if (object != nullptr) {
        delete static_cast<WdfObject*>(object);
        liveWdfObjects.fetch_sub(1);
    }
}

// Ends the driver handle just as wdfObjectDelete does, so use one or the other, not both.
void wdfDriverMiniportUnload(WdfHandle wdfDriver) {
    wdfObjectDelete(wdfDriver);
}

int wdfLiveObjects() {
    return liveWdfObjects.load();
}

}  // namespace platform::portdriver
