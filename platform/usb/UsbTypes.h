#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Values of the USB transport layer (see UsbContext.h): result codes, device
// identities, descriptors and control set-ups, in this system's terms.
namespace platform::usb {

enum class UsbError : int {
    Ok = 0,
    Io,            // the transfer failed on the bus
    InvalidParam,  // a bad argument (also: a time-out of 0, which would be unbounded)
    Access,        // no permission to open or claim
    NoDevice,      // the device is gone (unplugged, re-enumerated, or the bus closed)
    NotFound,      // no such device, configuration, interface or endpoint
    Busy,          // claimed by someone else
    Timeout,       // the time-out ran out (bytes moved before it are still reported)
    Overflow,      // the device sent more than the buffer holds
    Pipe,          // the endpoint stalled or the request was refused
    Interrupted,
    NoMemory,
    NotSupported,
    Cancelled,  // ended by cancelTransfers()
    Other,
};

// A short English name of the code ("timeout", "no device", ...).
const char* usbErrorText(UsbError error);

using Milliseconds = std::chrono::milliseconds;

struct UsbEndpointInfo {
    std::uint8_t address = 0;  // bit 7 set: IN (device to host)
    std::uint8_t attributes = 0;
    std::uint16_t maxPacketSize = 0;

    bool isIn() const { return (address & 0x80) != 0; }
    bool isBulk() const { return (attributes & 0x03) == 0x02; }
    bool operator==(const UsbEndpointInfo&) const = default;
};

struct UsbAltSetting {
    std::uint8_t interfaceNumber = 0;
    std::uint8_t alternateSetting = 0;
    std::uint8_t interfaceClass = 0;
    std::uint8_t interfaceSubClass = 0;
    std::uint8_t interfaceProtocol = 0;
    std::vector<UsbEndpointInfo> endpoints;
    bool operator==(const UsbAltSetting&) const = default;
};

struct UsbInterfaceInfo {
    std::vector<UsbAltSetting> altSettings;
    bool operator==(const UsbInterfaceInfo&) const = default;
};

struct UsbConfigInfo {
    std::uint8_t configurationValue = 0;
    std::vector<UsbInterfaceInfo> interfaces;
    bool operator==(const UsbConfigInfo&) const = default;
};

// One attached device as the bus lists it. `sessionId` names this
// attachment: a device that leaves and comes back (also a re-enumeration
// with new ids) gets a new one, and handles opened on the old one fail with
// NoDevice.
struct UsbDeviceInfo {
    std::uint64_t sessionId = 0;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint8_t busNumber = 0;
    std::uint8_t deviceAddress = 0;
    std::uint8_t configurationCount = 0;
    std::uint8_t manufacturerIndex = 0;  // string descriptor indexes, 0: none
    std::uint8_t productIndex = 0;
    std::uint8_t serialIndex = 0;
    bool operator==(const UsbDeviceInfo&) const = default;
};

// The first eight bytes of a control transfer. Bit 7 of requestType gives
// the direction (set: IN).
struct UsbControlSetup {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
};

inline constexpr std::uint8_t kRequestTypeVendorOut = 0x40;
inline constexpr std::uint8_t kRequestTypeVendorIn = 0xC0;

// The outcome of a transfer: its code and the bytes moved, which may be
// non-zero also when the code is Timeout, Cancelled or Overflow.
struct UsbTransferResult {
    UsbError error = UsbError::Ok;
    std::size_t transferred = 0;
    bool ok() const { return error == UsbError::Ok; }
};

enum class UsbHotplugEvent { Arrived = 1, Left };

struct UsbHotplugNotice {
    UsbHotplugEvent event = UsbHotplugEvent::Arrived;
    UsbDeviceInfo device;  // for Left: the identity it had
};

}  // namespace platform::usb
