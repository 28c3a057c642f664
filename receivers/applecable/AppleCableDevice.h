#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/process/Process.h"
#include "platform/usb/UsbContext.h"

// The iPhone on the USB cable, switched into its screen-capture
// configuration and claimed for a session.
//
// open(): starts the companion program when one is configured; opens
// 05AC:12A8; resets it and asks it (vendor request 0x52, index 0 then 2) to
// re-enumerate with its screen-capture interface (class 0xFF, subclass
// 0x2A); searches for that interface up to 30 times, 50 ms apart, opening
// the phone again before each search; with a companion, waits for it to
// raise its ready flag; sets the configuration, claims the interface and
// clears both endpoints (the interface's first endpoint is read, the second
// written). Each failing step logs its own text and makes open() false.
//
// close(): releases the interface, closes the phone and the USB context, and
// ends the companion program. The destructor closes.
//
// Threads: open() and close() on the session's thread; between them the
// reader and dispatcher threads use handle() (bulk IN and bulk OUT).
namespace receivers {

class AppleCableDevice {
public:
    static constexpr std::uint16_t kVendorId = 0x05AC;
    static constexpr std::uint16_t kProductId = 0x12A8;
    static constexpr std::uint8_t kInterfaceClass = 0xFF;
    static constexpr std::uint8_t kInterfaceSubClass = 0x2A;
    static constexpr int kSearchRetries = 30;
    static constexpr std::chrono::milliseconds kSearchPause{50};
    // Vendor requests and clearing halts have no reason to take long.
    static constexpr std::chrono::milliseconds kControlTimeout{1000};

    struct Callbacks {
        std::function<void()> usbmuxdStop;      // not called by any step
        std::function<bool()> screencastReady;  // true once the companion is ready
    };

    struct ScreenCaptureInterface {
        platform::usb::UsbAltSetting setting;
        std::uint8_t configurationValue = 0;
    };

    // `companionPath`: the program to start before the phone is opened, or
    // empty for none. `stop`: aborts the search when raised.
    AppleCableDevice(std::string companionPath, Callbacks callbacks,
                     const std::atomic<bool>* stop = nullptr);
    ~AppleCableDevice();
    AppleCableDevice(const AppleCableDevice&) = delete;
    AppleCableDevice& operator=(const AppleCableDevice&) = delete;

    bool open();
    void close();
    // Why the last open() failed (Ok after a success): Busy when another
    // program holds the phone (the configuration switch or the claim was
    // refused as busy), Access when this user may not open it.
    platform::usb::UsbError openError() const { return openError_; }

    platform::usb::UsbDeviceHandle* handle() const { return handle_.get(); }
    std::uint8_t readEndpoint() const { return readEndpoint_; }
    std::uint8_t writeEndpoint() const { return writeEndpoint_; }
    bool companionRunning() const { return companion_.valid(); }

    // The last configuration (from the highest index down) with an alternate
    // setting of class 0xFF, subclass 0x2A, searching its interfaces from the
    // last to the first and their settings from the first to the last.
    static std::optional<ScreenCaptureInterface> findScreenCaptureInterface(
        platform::usb::UsbDeviceHandle& handle);

private:
    bool startCompanion();
    bool stopRequested() const;

    const std::string companionPath_;
    Callbacks callbacks_;
    const std::atomic<bool>* stop_;
    platform::Process companion_;
    std::unique_ptr<platform::usb::UsbContext> context_;
    std::unique_ptr<platform::usb::UsbDeviceHandle> handle_;
    int claimedInterface_ = -1;
    platform::usb::UsbError openError_ = platform::usb::UsbError::Ok;
    std::uint8_t readEndpoint_ = 0;
    std::uint8_t writeEndpoint_ = 0;
};

}  // namespace receivers
