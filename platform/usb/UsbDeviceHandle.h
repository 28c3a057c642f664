#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/usb/UsbTypes.h"

// One opened USB device (see UsbContext.h for the whole layer).
//
// Every transfer takes a time-out, which must be positive: nothing in this
// layer waits without a bound (a time-out of 0 is refused with
// InvalidParam). A transfer that runs out of time reports Timeout together
// with the bytes that did move before it, so a reader never loses data that
// arrived.
//
// Lifecycle: destroying the handle releases every interface still claimed
// through it and closes the device. A handle keeps its context's backend
// alive, so it may outlive the UsbContext object it came from.
//
// Threads: one thread may run a bulk IN transfer while another runs bulk OUT
// or control transfers on the same handle; cancelTransfers() may be called
// from any thread. The remaining calls (configuration, claims, reset) belong
// to the owner's thread while no transfer runs.
namespace platform::usb {

class UsbDeviceHandle {
public:
    virtual ~UsbDeviceHandle() = default;

    virtual UsbDeviceInfo info() const = 0;

    // Port reset. The device may re-enumerate afterwards (the handle then
    // reports NoDevice).
    virtual UsbError reset() = 0;
    // The configuration descriptor at `index` (0 .. configurationCount - 1).
    virtual std::optional<UsbConfigInfo> configDescriptor(int index, UsbError* error = nullptr) = 0;
    virtual UsbError setConfiguration(int configurationValue) = 0;
    // Detaches a system driver bound to the interface, when one is.
    virtual UsbError detachKernelDriverIfActive(int interfaceNumber) = 0;
    virtual UsbError claimInterface(int interfaceNumber) = 0;
    virtual UsbError releaseInterface(int interfaceNumber) = 0;
    virtual UsbError clearHalt(std::uint8_t endpoint) = 0;
    // The string descriptor at `index` in ASCII (characters outside it as
    // '?'); empty with an error when it cannot be read.
    virtual std::string stringDescriptor(std::uint8_t index, UsbError* error = nullptr) = 0;

    // Control transfers; the direction bit of setup.requestType must match.
    virtual UsbTransferResult controlIn(const UsbControlSetup& setup, std::span<std::uint8_t> data,
                                        Milliseconds timeout) = 0;
    virtual UsbTransferResult controlOut(const UsbControlSetup& setup,
                                         std::span<const std::uint8_t> data,
                                         Milliseconds timeout) = 0;
    // Bulk transfers on `endpoint` (bit 7 set for IN). bulkIn completes when
    // the buffer is full or the device ends its transfer (a short packet).
    virtual UsbTransferResult bulkIn(std::uint8_t endpoint, std::span<std::uint8_t> buffer,
                                     Milliseconds timeout) = 0;
    virtual UsbTransferResult bulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> bytes,
                                      Milliseconds timeout) = 0;

    // Ends every transfer in flight on this handle (they report Cancelled
    // with the bytes moved so far) and makes later transfers fail with
    // Cancelled at once. For stopping the handle's users before it closes.
    virtual void cancelTransfers() = 0;
};

}  // namespace platform::usb
