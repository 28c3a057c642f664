#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/usb/UsbTypes.h"

namespace platform::usb {
class UsbContext;
}

// USB driver installation in this system's terms: list the attached devices
// with their descriptions, prepare a driver package for one of them in a
// folder, install it, and tell whether the system installer is busy.
//
// What "installed" means here: user-space USB access (the cable receivers'
// USB layer) needs no driver package on this platform, only read and write
// access to the device's node (/dev/bus/usb/BBB/DDD). So a prepared package
// is one text file that names the device, the driver type asked for and the
// udev rule that grants the signed-in user access to it; installing checks
// that the device can be opened and reports Access when it cannot (the user
// then installs the rule, or runs the program with the needed rights).
// Nothing here changes the system's configuration.
//
// The system installer is the package manager: it is busy while another
// process holds its front-end lock.
//
// Threads: no shared state; callable from any thread (one context per
// thread or a context shared as UsbContext allows).
namespace platform::usbdriver {

enum class DriverType {
    WinUsb = 0,
    LibusbWin32 = 1,
    LibusbK = 2,
};

enum class DriverError {
    None = 0,
    NoDevice,  // the device is gone
    Access,    // the device node cannot be opened by this user
    Io,        // the package could not be written, or the device not opened for another reason
    InvalidParam,
};

const char* driverErrorText(DriverError error);
const char* driverTypeName(DriverType type);

struct ListedDevice {
    usb::UsbDeviceInfo usb;
    // The device's product string, or "USB device VVVV:PPPP" when it cannot
    // be read; the device chooses this text, so it is never used as a name.
    std::string description;
};

// The attached devices in the bus's order.
std::vector<ListedDevice> listDevices(usb::UsbContext& context);

// Whether the device can be opened now (None), and why not.
DriverError checkAccess(usb::UsbContext& context, const usb::UsbDeviceInfo& device);

// The device node of a device ("/dev/bus/usb/001/004").
std::string deviceNodePath(const usb::UsbDeviceInfo& device);

// The udev rule that gives the signed-in user read and write access to the
// nodes of vendorId:productId (one line, without newline), and the file the
// system keeps such rules in ("/etc/udev/rules.d/70-ozracast-05ac-12a8.rules";
// the number orders it before the rules that apply "uaccess"). The program
// only names them: installing the rule is the user's step.
std::string accessRule(std::uint16_t vendorId, std::uint16_t productId);
std::string accessRuleFile(std::uint16_t vendorId, std::uint16_t productId);

// The name a package of the device is stored under: "VID_18D1_PID_2D00".
std::string packageName(std::uint16_t vendorId, std::uint16_t productId);

// Writes the package file `packageFile` for `device` into `folder` (created
// with its parents when missing). `packageFile` must be a plain file name.
DriverError prepareDriver(const ListedDevice& device, const std::string& folder,
                          const std::string& packageFile, DriverType type);

// Installs the prepared package: reports None when the device can be used,
// Access when its node cannot be opened (the package names the rule that
// fixes it), NoDevice when it has gone.
DriverError installDriver(usb::UsbContext& context, const ListedDevice& device,
                          const std::string& folder, const std::string& packageFile);

// The package manager's front-end lock.
inline constexpr char kSystemInstallerLock[] = "/var/lib/dpkg/lock-frontend";

// True while another process holds a write lock on `lockPath`; false when
// the file does not exist or nobody holds it. Looks without taking the lock.
bool systemInstallerBusy(const std::string& lockPath = kSystemInstallerLock);

}  // namespace platform::usbdriver
