// The system's USB stack backend. The machine running the tests may have no
// USB at all (then the context cannot be created and says why); when it
// can, listing works and a device that is not there is reported as such.

#include <gtest/gtest.h>

#include "platform/usb/UsbContext.h"
#include "tests/machine/MachineProperties.h"

namespace {

using namespace platform::usb;

TEST(LibusbContextTest, OpensOrReportsWhyNot) {
    UsbError error = UsbError::Ok;
    auto context = createLibusbContext(&error);
    if (context == nullptr) {
        EXPECT_NE(error, UsbError::Ok);
        GTEST_SKIP() << testmachine::kNoRealUsbDevice << " (" << usbErrorText(error) << ")";
    }
    EXPECT_EQ(error, UsbError::Ok);
    for (const UsbDeviceInfo& device : context->listDevices()) {
        EXPECT_NE(device.sessionId, 0u);
    }
    // No device has these ids.
    EXPECT_EQ(context->openFirst(0xFFFF, 0xFFFE, &error), nullptr);
    EXPECT_EQ(error, UsbError::NotFound);
    const int token = context->subscribeHotplug([](const UsbHotplugNotice&) {});
    context->unsubscribeHotplug(token);
}

TEST(LibusbContextTest, EnvironmentSelectsTheSimulatedBus) {
    setenv(kSimulatedBusVariable, "/nonexistent/ozra-usb-bus", 1);
    UsbError error = UsbError::Ok;
    EXPECT_EQ(createUsbContext(&error), nullptr);
    EXPECT_EQ(error, UsbError::NotFound);
    unsetenv(kSimulatedBusVariable);
}

}  // namespace
