/*
 * Lists USB devices for a user to pick from, writes a small text package describing the chosen
 * one, and checks whether this process may open it. prepareDriver() has to run first, because
 * installDriver() wants the package file to exist before it tries the device. The udev rule is
 * only written into that file as text; nothing here puts it into the system's rules folder. The
 * driver type is likewise only recorded by name.
 */
#include "platform/usbdriver/UsbDriverPackage.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include "platform/usb/UsbContext.h"

namespace platform::usbdriver {

namespace {

// Pads to four digits, so 0x2D becomes "002D" or "002d".
std::string hex4(std::uint16_t value, bool upper) {
    char text[8] = {};
    std::snprintf(text, sizeof(text), upper ? "%04X" : "%04x", value);
    return text;
}

// The device's text without control characters (it goes into a file whose
// lines are read back).
std::string printable(const std::string& text) {
    // Dropping line breaks keeps a device's text on its own line: "Pad\nRule=x" becomes
    // "PadRule=x" and cannot add an entry to the package. Bytes from 0x80 up are kept, so UTF-8
    // survives; without the unsigned cast they could compare as negative and be lost.
    std::string out;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            out.push_back(c);
        }
    }
    return out;
}

// Accepts a single path component only. A slash could lead out of the folder, and an absolute name
// would replace the folder altogether when the two are joined.
bool plainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

const char* driverErrorText(DriverError error) {
    switch (error) {
        case DriverError::None:
            return "ok";
        case DriverError::NoDevice:
            return "no device";
        case DriverError::Access:
            return "no access to the device node";
        case DriverError::Io:
            return "input/output error";
        case DriverError::InvalidParam:
            return "invalid parameter";
    }
    return "unknown error";
}

const char* driverTypeName(DriverType type) {
    switch (type) {
        case DriverType::WinUsb:
            return "WinUSB";
        case DriverType::LibusbWin32:
            return "libusb-win32";
        case DriverType::LibusbK:
            return "libusbK";
    }
    return "unknown";
}

std::vector<ListedDevice> listDevices(usb::UsbContext& context) {
    std::vector<ListedDevice> out;
    for (const usb::UsbDeviceInfo& info : context.listDevices()) {
        ListedDevice device;
        device.usb = info;
        // Reading the name requires opening the device, so that is skipped when there is no
        // product string. A failed open is no error here: the device stays in the list under its
        // ids, such as "USB device 18D1:4EE1".
        if (info.productIndex != 0) {
            if (auto handle = context.open(info)) {
                device.description = printable(handle->stringDescriptor(info.productIndex));
            }
        }
        if (device.description.empty()) {
            device.description =
                "USB device " + hex4(info.vendorId, true) + ":" + hex4(info.productId, true);
        }
        out.push_back(std::move(device));
    }
    return out;
}

DriverError checkAccess(usb::UsbContext& context, const usb::UsbDeviceInfo& device) {
    // Access is tested by really opening the device; the handle closes again on return. Codes
    // without a case of their own, such as Busy, become Io.
    usb::UsbError error = usb::UsbError::Other;
    auto handle = context.open(device, &error);
    if (handle) {
        return DriverError::None;
    }
    switch (error) {
        case usb::UsbError::Access:
            return DriverError::Access;
        case usb::UsbError::NoDevice:
        case usb::UsbError::NotFound:
            return DriverError::NoDevice;
        default:
            return DriverError::Io;
    }
}

std::string deviceNodePath(const usb::UsbDeviceInfo& device) {
    char path[32] = {};
    // Both numbers are padded to three digits: bus 1, address 7 gives /dev/bus/usb/001/007.
    std::snprintf(path, sizeof(path), "/dev/bus/usb/%03u/%03u", device.busNumber,
                  device.deviceAddress);
    return path;
}

std::string accessRule(std::uint16_t vendorId, std::uint16_t productId) {
    // The ids are in lower case because udev compares them as text with the kernel's attributes,
    // which are written that way.
    return "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"" + hex4(vendorId, false) +
           "\", ATTR{idProduct}==\"" + hex4(productId, false) + "\", TAG+=\"uaccess\"";
}

std::string accessRuleFile(std::uint16_t vendorId, std::uint16_t productId) {
    // The number 70 matters: udev reads rule files in name order, and the uaccess tag has to be
    // set before systemd's 73-seat-late.rules acts on it.
    return "/etc/udev/rules.d/70-ozracast-" + hex4(vendorId, false) + "-" + hex4(productId, false) +
           ".rules";
}

std::string packageName(std::uint16_t vendorId, std::uint16_t productId) {
    return "VID_" + hex4(vendorId, true) + "_PID_" + hex4(productId, true);
}

DriverError prepareDriver(const ListedDevice& device, const std::string& folder,
                          const std::string& packageFile, DriverType type) {
    if (folder.empty() || !plainFileName(packageFile)) {
        return DriverError::InvalidParam;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // An existing folder is fine, as create_directories() reports no error for it.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        return DriverError::Io;
    }
    const std::filesystem::path path = std::filesystem::path(folder) / packageFile;
    // An earlier package of the same name is overwritten.
    std::ofstream file(path, std::ios::trunc);
    if (!file) {
        return DriverError::Io;
    }
    file << "; USB access package of " << packageName(device.usb.vendorId, device.usb.productId)
         << "\n"
         << "[Device]\n"
         << "VendorId=" << hex4(device.usb.vendorId, true) << "\n"
         << "ProductId=" << hex4(device.usb.productId, true) << "\n"
         << "Description=" << printable(device.description) << "\n"
         << "Driver=" << driverTypeName(type) << "\n"
         << "[Access]\n"
         << "; The device node must be readable and writable by the user. A udev rule\n"
         << "; (for example " << accessRuleFile(device.usb.vendorId, device.usb.productId)
         << ") grants it:\n"
         << "Rule=" << accessRule(device.usb.vendorId, device.usb.productId) << "\n";
    file.close();
    // Checked after close(), because buffered text may reach the disk only then and a full disk
    // would show up no earlier.
    return file ? DriverError::None : DriverError::Io;
}

DriverError installDriver(usb::UsbContext& context, const ListedDevice& device,
                          const std::string& folder, const std::string& packageFile) {
    std::error_code ec;
    if (!plainFileName(packageFile) ||
        !std::filesystem::is_regular_file(std::filesystem::path(folder) / packageFile, ec)) {
        return DriverError::InvalidParam;
    }
    // Success means that the device could be opened just now.
    return checkAccess(context, device.usb);
}

bool systemInstallerBusy(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A lock file that is absent or cannot be read counts as not busy.
        return false;
    }
    // An open-file-description query sees the package manager's record lock
    // and also one held by another descriptor of this process.
    struct flock query {};
    // Asking about a write lock over the whole file (length 0 runs to its end) finds read locks as
    // well as write locks. The query takes no lock; it sets the type to F_UNLCK when nothing
    // stands in the way.
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    query.l_start = 0;
    query.l_len = 0;
    const bool busy = ::fcntl(fd, F_OFD_GETLK, &query) == 0 && query.l_type != F_UNLCK;
    ::close(fd);
    return busy;
}

}  // namespace platform::usbdriver
