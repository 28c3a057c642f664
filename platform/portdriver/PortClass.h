#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/portdriver/Guid.h"
#include "platform/portdriver/NtStatus.h"
#include "platform/portdriver/PortInterfaces.h"

// The port-class layer that an audio adapter driver calls (in place of the
// kernel's port class and framework loader): driver and device objects, the
// Plug and Play start of an adapter device, port creation, subdevice
// registration, physical connections, device interfaces, adapter power
// management and the framework's miniport-mode driver and device objects.
// A DeviceHost (DeviceHost.h) plays the Plug and Play manager and the audio
// engine around it.
//
// Threads: every call at PASSIVE level (checked), serialised by the host.
namespace platform::portdriver {

class PortClassDevice;

inline constexpr std::uint8_t kIrpMjPnp = 0x1B;
inline constexpr std::uint8_t kIrpMjMaximumFunction = 0x1B;
inline constexpr std::uint8_t kIrpMnStartDevice = 0x00;
inline constexpr std::uint8_t kIrpMnQueryRemoveDevice = 0x01;
inline constexpr std::uint8_t kIrpMnRemoveDevice = 0x02;
inline constexpr std::uint8_t kIrpMnStopDevice = 0x04;
inline constexpr std::uint8_t kIrpMnSurpriseRemoval = 0x17;

struct Irp {
    std::uint8_t majorFunction = 0;
    std::uint8_t minorFunction = 0;
};

struct ResourceList {};

struct Mdl {
    void* address = nullptr;
    std::size_t size = 0;
};

struct DriverObject;
struct DeviceObject;
using DispatchRoutine = NtStatus (*)(DeviceObject* device, Irp* irp);
using UnloadRoutine = void (*)(DriverObject* driver);
using AddDeviceRoutine = NtStatus (*)(DriverObject* driver, DeviceObject* physicalDevice);
using StartDeviceRoutine = NtStatus (*)(DeviceObject* device, Irp* irp, ResourceList* resources);

struct DriverObject {
    DispatchRoutine majorFunction[kIrpMjMaximumFunction + 1] = {};
    UnloadRoutine driverUnload = nullptr;
    AddDeviceRoutine addDevice = nullptr;
    std::string registryPath;
};

inline constexpr std::size_t kDeviceExtensionSlots = 8;

struct DeviceObject {
    DriverObject* driver = nullptr;
    DeviceObject* physicalDevice = nullptr;  // the bus's device under this one
    // The driver's part of the port-class device extension.
    void* deviceExtension[kDeviceExtensionSlots] = {};
    PortClassDevice* portClass = nullptr;  // framework bookkeeping
};

// Port classes.
inline constexpr Guid kClsidPortTopology = guid("B4C90A32-5791-11D0-86F9-00A0C911B544");
inline constexpr Guid kClsidPortWaveRT = guid("CC9BE57A-EB9E-42B4-94FC-0CAD3DBCE7FA");

NtStatus pcInitializeAdapterDriver(DriverObject* driver, const std::string& registryPath,
                                   AddDeviceRoutine addDevice);
NtStatus pcAddAdapterDevice(DriverObject* driver, DeviceObject* physicalDevice,
                            StartDeviceRoutine start, std::uint32_t maxSubdevices,
                            std::size_t extensionSize);
NtStatus pcDispatchIrp(DeviceObject* device, Irp* irp);
NtStatus pcRegisterAdapterPowerManagement(IUnknownLike* adapter, DeviceObject* device);
NtStatus pcNewPort(IPort** port, const Guid& classId);
NtStatus pcNewMiniport(IUnknownLike** miniport, const Guid& classId);
NtStatus pcRegisterSubdevice(DeviceObject* device, const std::string& name, IUnknownLike* port);
NtStatus pcRegisterPhysicalConnection(DeviceObject* device, IUnknownLike* fromPort,
                                      std::uint32_t fromPin, IUnknownLike* toPort,
                                      std::uint32_t toPin);
NtStatus pcGetPhysicalDeviceObject(DeviceObject* device, DeviceObject** physicalDevice);
NtStatus ioRegisterDeviceInterface(DeviceObject* physicalDevice, const Guid& category,
                                   const std::string& referenceString, std::string* symbolicLink);

// Framework (miniport mode) objects.
using WdfHandle = void*;
struct WdfDriverConfig {
    std::uint32_t size = 0;
    std::uint32_t driverInitFlags = 0;
    std::uint32_t driverPoolTag = 0;
};
inline constexpr std::uint32_t kWdfDriverInitNoDispatchOverride = 2;

NtStatus wdfDriverCreate(DriverObject* driver, const std::string& registryPath,
                         const WdfDriverConfig& config, WdfHandle* wdfDriver);
NtStatus wdfDeviceMiniportCreate(WdfHandle wdfDriver, DeviceObject* device, WdfHandle* wdfDevice);
void wdfObjectDelete(WdfHandle object);
void wdfDriverMiniportUnload(WdfHandle wdfDriver);
// Framework objects alive in this process (a host checks 0 after unload).
int wdfLiveObjects();

// Test seams: the next `count` calls of the named operation fail with
// `status`. Operations: "PcNewPort", "PcRegisterSubdevice",
// "PcRegisterPhysicalConnection", "IoRegisterDeviceInterface",
// "WdfDriverCreate", "PcInitializeAdapterDriver", "PcAddAdapterDevice".
// `skip` calls succeed first.
void injectPortClassFailure(const std::string& operation, NtStatus status, int count, int skip = 0);
void clearPortClassFailures();

}  // namespace platform::portdriver
