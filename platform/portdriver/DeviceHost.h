#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/portdriver/PortClass.h"

// The side of the system that loads an audio adapter driver and uses it: the
// Plug and Play manager (driver entry, add device, start, stop, removal,
// unload) and the audio engine (filter descriptions, property requests,
// stream creation). One host drives one root-enumerated device.
//
// Threads: one thread at a time (PASSIVE); streams it opens are then driven
// by their own timers.
namespace platform::portdriver {

class PortBase;
class PortWaveRT;

// The driver's entry point as the host calls it.
using DriverEntryFunction = NtStatus (*)(DriverObject* driver, const char* registryPath);

class DeviceHost {
public:
    struct SubdeviceView {
        std::string name;
        bool isWaveRT = false;
        PortBase* port = nullptr;  // owned by the device
        const FilterDescriptor* filter = nullptr;
    };
    struct ConnectionView {
        std::string fromSubdevice;
        std::uint32_t fromPin = 0;
        std::string toSubdevice;
        std::uint32_t toPin = 0;
    };

    DeviceHost();
    ~DeviceHost();  // removes the device and unloads the driver when still there
    DeviceHost(const DeviceHost&) = delete;
    DeviceHost& operator=(const DeviceHost&) = delete;

    NtStatus loadDriver(DriverEntryFunction entry, const std::string& registryPath);
    NtStatus addDevice();
    NtStatus startDevice();
    // Sends a Plug and Play IRP with this minor code through the driver.
    NtStatus sendPnp(std::uint8_t minorFunction);
    // Removal: the IRP, then the device objects go away.
    NtStatus removeDevice();
    void unloadDriver();

    bool driverLoaded() const { return loaded_; }
    DeviceObject* functionalDevice() const { return device_; }
    std::vector<SubdeviceView> subdevices() const;
    std::vector<ConnectionView> connections() const;
    std::vector<std::string> interfaceReferences() const;
    const SubdeviceView* findSubdevice(const std::string& name, SubdeviceView* storage) const;

    // Routes a property request to the item of the subdevice's filter (or of
    // `request.node`), as the port does; kStatusNotFound when no item serves.
    NtStatus propertyRequest(const std::string& subdevice, PropertyRequest& request) const;
    // Opens a pin instance of a WaveRT subdevice.
    NtStatus openStream(const std::string& subdevice, std::uint32_t pin, bool capture,
                        const void* dataFormat, std::size_t dataFormatBytes,
                        IMiniportWaveRTStream** stream) const;
    PortWaveRT* wavePort(const std::string& subdevice) const;

private:
    DriverObject driver_;
    DeviceObject physicalDevice_;
    DeviceObject* device_ = nullptr;
    bool loaded_ = false;
};

}  // namespace platform::portdriver
