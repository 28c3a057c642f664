// Runs the device watching's checks on the system's USB stack (libusb) and
// prints, for every listed device, "VVVV:PPPP candidate=C driver=D": whether
// it may be a cast source by its interfaces, and whether its vendor's first
// device can be opened; for the iPhone also " held=H": whether usbmuxd holds
// it (runs, or a claim of its usbmux interface answers busy). The test runs
// it under umockdev with fake devices.

#include <cstdio>

#include <QApplication>

#include "platform/usb/UsbContext.h"
#include "shell/cables/AndroidCableControl.h"
#include "shell/cables/AppleCableControl.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/usbwatch/UsbDeviceWatch.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OzraIntermidate hub;
    AppleCableControl apple(&hub);
    AndroidCableControl android(&hub);
    UsbDeviceWatch watch(&hub, apple, android);
    watch.setContextFactory([] { return platform::usb::createLibusbContext(); });
    const auto context = platform::usb::createLibusbContext();
    if (!context) {
        std::puts("no USB stack");
        return 1;
    }
    for (const platform::usb::UsbDeviceInfo& device : context->listDevices()) {
        const QString vendor = UsbDeviceWatch::vendorText(device.vendorId);
        std::printf("%s:%04X candidate=%d driver=%d", vendor.toLatin1().constData(),
                    device.productId, watch.isCastCandidateDevice(device) ? 1 : 0,
                    watch.isUsbDriverInstalled(vendor, 1) ? 1 : 0);
        if (device.vendorId == 0x05AC && device.productId == 0x12A8) {
            std::printf(" held=%d", watch.iphoneHeldByDaemon() ? 1 : 0);
        }
        std::printf("\n");
    }
    return 0;
}
