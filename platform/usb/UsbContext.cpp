/*
 * Supplies the parts of the transport layer that are the same for both backends. openFirst() is
 * built on the virtual listDevices() and open(), so a backend gets the search by ids for free, and
 * createUsbContext() decides which backend a process talks to.
 */
#include "platform/usb/UsbContext.h"

#include <cstdlib>

namespace platform::usb {

const char* usbErrorText(UsbError error) {
    switch (error) {
        case UsbError::Ok:
            return "ok";
        case UsbError::Io:
            return "input/output error";
        case UsbError::InvalidParam:
            return "invalid parameter";
        case UsbError::Access:
            return "access denied";
        case UsbError::NoDevice:
            return "no device";
        case UsbError::NotFound:
            return "not found";
        case UsbError::Busy:
            return "busy";
        case UsbError::Timeout:
            return "timeout";
        case UsbError::Overflow:
            return "overflow";
        case UsbError::Pipe:
            return "pipe error";
        case UsbError::Interrupted:
            return "interrupted";
        case UsbError::NoMemory:
            return "no memory";
        case UsbError::NotSupported:
            return "not supported";
        case UsbError::Cancelled:
            return "cancelled";
        case UsbError::Other:
            break;
    }
    return "other error";
}

std::unique_ptr<UsbDeviceHandle> UsbContext::openFirst(std::uint16_t vendorId,
                                                       std::uint16_t productId, UsbError* error) {
    // Only the first match is tried: when its open() fails, for example with Busy, that error goes
    // back to the caller even if a second device with the same ids is attached.
    for (const UsbDeviceInfo& device : listDevices()) {
        if (device.vendorId == vendorId && device.productId == productId) {
            return open(device, error);
        }
    }
    if (error != nullptr) {
        *error = UsbError::NotFound;
    }
    return nullptr;
}

std::unique_ptr<UsbContext> createUsbContext(UsbError* error) {
    const char* bus = std::getenv(kSimulatedBusVariable);
    // A variable that is set but empty counts as unset. A named bus that cannot be reached is
    // reported as an error, with no fallback to libusb.
    if (bus != nullptr && bus[0] != '\0') {
        return connectSimulatedBus(bus, error);
    }
    return createLibusbContext(error);
}

}  // namespace platform::usb
