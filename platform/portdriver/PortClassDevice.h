#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/portdriver/PortClass.h"

// The port class's bookkeeping for one adapter device: its start routine,
// the registered subdevices (each holding a port reference), the physical
// connections between them, the device interfaces and the adapter's power
// management interface.
// Threads: PASSIVE level; the host serialises every call.
namespace platform::portdriver {

class PortClassDevice {
public:
    struct Subdevice {
        std::string name;
        IUnknownLike* port = nullptr;  // one reference
    };
    struct Connection {
        IUnknownLike* fromPort = nullptr;
        std::uint32_t fromPin = 0;
        IUnknownLike* toPort = nullptr;
        std::uint32_t toPin = 0;
    };
    struct DeviceInterface {
        Guid category;
        std::string referenceString;
    };

    PortClassDevice(StartDeviceRoutine start, std::uint32_t maxSubdevices)
        : start_(start), maxSubdevices_(maxSubdevices) {}
    ~PortClassDevice();
    PortClassDevice(const PortClassDevice&) = delete;
    PortClassDevice& operator=(const PortClassDevice&) = delete;

    StartDeviceRoutine startRoutine() const { return start_; }
    NtStatus addSubdevice(const std::string& name, IUnknownLike* port);
    NtStatus removeSubdevice(IUnknownLike* port);
    NtStatus addConnection(const Connection& connection);
    NtStatus removeConnection(const Connection& connection);
    void addInterface(const DeviceInterface& deviceInterface);
    void setPowerManagement(IAdapterPowerManagement* power);  // takes a reference
    // Stops the device: drops every subdevice, connection and the power
    // interface (what the port class does on stop and removal).
    void teardown();

    const std::vector<Subdevice>& subdevices() const { return subdevices_; }
    const std::vector<Connection>& connections() const { return connections_; }
    const std::vector<DeviceInterface>& interfaces() const { return interfaces_; }
    IAdapterPowerManagement* powerManagement() const { return power_; }

private:
    StartDeviceRoutine start_;
    std::uint32_t maxSubdevices_;
    std::vector<Subdevice> subdevices_;
    std::vector<Connection> connections_;
    std::vector<DeviceInterface> interfaces_;
    IAdapterPowerManagement* power_ = nullptr;
};

}  // namespace platform::portdriver
