#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/usb/UsbDeviceHandle.h"
#include "platform/usb/UsbTypes.h"

// The USB transport layer: finding, opening and driving USB devices for the
// cable receivers (an iPhone in its screen-capture configuration, an Android
// phone in accessory mode).
//
// A UsbContext is one view of the USB bus. Two backends implement it:
//   - the system's USB stack through libusb-1.0 (createLibusbContext);
//   - a simulated bus (connectSimulatedBus): device models hosted by a
//     SimulatedUsbBus, in this process or another one, reached through a
//     Unix-domain socket. Tests and tools drive simulated phones with it.
// createUsbContext() picks the simulated bus when the environment variable
// OZRA_USB_SIMULATED_BUS names its socket, the system's stack otherwise.
//
// Lifecycle: a context owns its backend (libusb context, socket); handles it
// opened keep the backend alive until they are gone, and everything is
// released when the last of them is destroyed.
//
// Threads: every method may be called from any thread. Hot-plug callbacks
// run on the context's own event thread ("usb-events"); they must return
// quickly and must not unsubscribe themselves (post the notice elsewhere,
// e.g. as a queued Qt signal).
namespace platform::usb {

class UsbContext {
public:
    using HotplugCallback = std::function<void(const UsbHotplugNotice&)>;

    virtual ~UsbContext() = default;

    // The devices attached now.
    virtual std::vector<UsbDeviceInfo> listDevices() = 0;
    // Opens the device of this attachment (NoDevice when it has left).
    virtual std::unique_ptr<UsbDeviceHandle> open(const UsbDeviceInfo& device,
                                                  UsbError* error = nullptr) = 0;
    // Opens the first listed device with these ids (NotFound when none).
    std::unique_ptr<UsbDeviceHandle> openFirst(std::uint16_t vendorId, std::uint16_t productId,
                                               UsbError* error = nullptr);

    // Arrivals and removals from now on (the caller lists the devices present
    // at start-up itself). Returns a token for unsubscribeHotplug, or 0 when
    // the backend cannot report them.
    virtual int subscribeHotplug(HotplugCallback callback) = 0;
    // After this returns the callback is not running and will not run again.
    virtual void unsubscribeHotplug(int token) = 0;
};

// The backend for this process (see above); null with `error` set when it
// cannot be opened.
std::unique_ptr<UsbContext> createUsbContext(UsbError* error = nullptr);
std::unique_ptr<UsbContext> createLibusbContext(UsbError* error = nullptr);
std::unique_ptr<UsbContext> connectSimulatedBus(const std::string& socketPath,
                                                UsbError* error = nullptr);

// The environment variable that selects the simulated bus.
inline constexpr char kSimulatedBusVariable[] = "OZRA_USB_SIMULATED_BUS";

}  // namespace platform::usb
