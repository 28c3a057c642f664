// The driver-installation steps against devices on the simulated USB bus: the
// listing with descriptions, the package file (named by the ids, never by the
// device's own text), the access check that stands for the installation, and
// the system installer's lock seen from another descriptor.

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/UsbContext.h"
#include "platform/usbdriver/UsbDriverPackage.h"

namespace {

using namespace platform::usb;
using namespace platform::usbdriver;

// Simulated device whose product id, product string and open result the test chooses. identity()
// names string index 2 as the product string and stringDescriptor() serves the name at that index,
// so the two numbers must change together; other indexes give an empty string.
class NamedDevice : public SimulatedUsbDevice {
public:
    NamedDevice(std::uint16_t product, std::string name) : product_(product), name_(name) {}

    UsbDeviceInfo identity() const override {
        UsbDeviceInfo info;
        info.vendorId = 0x18D1;
        info.productId = product_;
        info.configurationCount = 1;
        info.productIndex = 2;
        return info;
    }
    std::vector<UsbConfigInfo> configurations() const override {
        UsbConfigInfo config;
        config.configurationValue = 1;
        return {config};
    }
    std::string stringDescriptor(std::uint8_t index) const override {
        return index == 2 ? name_ : std::string();
    }
    // Reads the flag on each call, so a test can deny or allow opening a device that is already
    // attached.
    UsbError onOpen() override { return denied.load() ? UsbError::Access : UsbError::Ok; }

    std::atomic<bool> denied{false};

private:
    std::uint16_t product_;
    std::string name_;
};

class UsbDriverPackageTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use the bus and
    // context without checking them.
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        // The bus socket lives in the same folder, which keeps parallel runs apart.
        char pattern[] = "/tmp/ozra-usbdriver-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        bus = std::make_shared<SimulatedUsbBus>(dir + "/usb.sock");
        std::string error;
        ASSERT_TRUE(bus->start(&error)) << error;
        context = connectSimulatedBus(bus->socketPath());
        ASSERT_NE(context, nullptr);
    }
    // The client context goes before the bus it is connected to. Removal takes an error code so
    // that a failed cleanup does not throw.
    void TearDown() override {
        context.reset();
        bus->stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A file that cannot be opened gives an empty string: a check that some text is present then
    // fails, but a check that text is absent would pass.
    std::string readFile(const std::string& path) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string dir;
    std::shared_ptr<SimulatedUsbBus> bus;
    std::unique_ptr<UsbContext> context;
};

// The control character in the first name must vanish from the description, "Pixel\x01 Phone"
// becoming "Pixel Phone". The second device refuses to be opened, so its string stays unread and
// the ids 0x18D1 and 0x2D00 form the text instead.
TEST_F(UsbDriverPackageTest, ListingDescribesDevicesAndFallsBackWithoutAccess) {
    auto phone = std::make_shared<NamedDevice>(0x4EE1, "Pixel\x01 Phone");
    auto locked = std::make_shared<NamedDevice>(0x2D00, "Accessory");
    locked->denied = true;
    ASSERT_TRUE(bus->attach(phone));
    ASSERT_TRUE(bus->attach(locked));
    const std::vector<ListedDevice> devices = listDevices(*context);
    // Fatal on a mismatch, because the lines below index both entries.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].usb.productId, 0x4EE1);
    EXPECT_EQ(devices[0].description, "Pixel Phone");
    EXPECT_EQ(devices[1].description, "USB device 18D1:2D00");
    EXPECT_EQ(checkAccess(*context, devices[0].usb), DriverError::None);
    EXPECT_EQ(checkAccess(*context, devices[1].usb), DriverError::Access);
}

TEST_F(UsbDriverPackageTest, PackageIsNamedByTheIdsAndHoldsNoLineOfTheDevice) {
    // The device's text tries to reach out of the folder and to add a line.
    auto phone =
        std::make_shared<NamedDevice>(0x2D00, "..\\..\\evil:*?\"<>| name\nRule=RUN+=\"/bin/x\"");
    ASSERT_TRUE(bus->attach(phone));
    const ListedDevice device = listDevices(*context).front();
    const std::string name = packageName(device.usb.vendorId, device.usb.productId);
    EXPECT_EQ(name, "VID_18D1_PID_2D00");
    const std::string folder = dir + "/ozra_libK_driver/" + name;
    // Two levels of the folder are missing at this point, so this also covers creating the
    // parents.
    ASSERT_EQ(prepareDriver(device, folder, name + ".inf", DriverType::LibusbK), DriverError::None);
    const std::string text = readFile(folder + "/" + name + ".inf");
    EXPECT_NE(text.find("Driver=libusbK\n"), std::string::npos);
    // The ids are lower case in the rule but upper case in the package name: udev compares text,
    // and the kernel shows these attributes as lower-case hex.
    EXPECT_NE(text.find("ATTR{idVendor}==\"18d1\", ATTR{idProduct}==\"2d00\""), std::string::npos);
    // The device's text stays on its one line.
    EXPECT_EQ(text.find("\nRule=RUN"), std::string::npos);
    // Counts lines that start with "Rule=" by searching for the newline before them; one match
    // means the device's text added no second rule. Going on from at + 1 steps past the match just
    // found.
    int rules = 0;
    for (std::size_t at = text.find("\nRule="); at != std::string::npos;
         at = text.find("\nRule=", at + 1)) {
        ++rules;
    }
    EXPECT_EQ(rules, 1);

    // A package file name must be a plain name.
    EXPECT_EQ(prepareDriver(device, folder, "../escape.inf", DriverType::LibusbK),
              DriverError::InvalidParam);
    EXPECT_EQ(prepareDriver(device, "", name + ".inf", DriverType::LibusbK),
              DriverError::InvalidParam);
}

// The cases share one device and one package and their order matters: denial is set and then
// cleared, and detaching comes last because nothing attaches the phone again.
TEST_F(UsbDriverPackageTest, InstallingReportsWhetherTheDeviceCanBeUsed) {
    auto phone = std::make_shared<NamedDevice>(0x2D00, "Accessory");
    ASSERT_TRUE(bus->attach(phone));
    const ListedDevice device = listDevices(*context).front();
    const std::string folder = dir + "/pkg";
    // The device is attached and can be opened here, so the missing package file alone decides the
    // result.
    EXPECT_EQ(installDriver(*context, device, folder, "none.inf"), DriverError::InvalidParam);
    ASSERT_EQ(prepareDriver(device, folder, "p.inf", DriverType::LibusbK), DriverError::None);
    struct Case {
        bool denied;
        bool attached;
        DriverError expected;
    };
    for (const Case& c :
         {Case{false, true, DriverError::None}, Case{true, true, DriverError::Access},
          Case{false, false, DriverError::NoDevice}}) {
        phone->denied = c.denied;
        if (!c.attached) {
            bus->detach(*phone);
        }
        // The listing entry was taken before the loop, so the last case passes a device that has
        // since left the bus.
        EXPECT_EQ(installDriver(*context, device, folder, "p.inf"), c.expected)
            << "denied " << c.denied << " attached " << c.attached;
    }
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(deviceNodePath(device.usb).rfind("/dev/bus/usb/", 0), 0u);
}

// Covers three states in turn: no file, a file nobody has locked, and a locked file, then the
// release.
TEST_F(UsbDriverPackageTest, SystemInstallerIsBusyWhileItsLockIsHeld) {
    const std::string lock = dir + "/lock-frontend";
    EXPECT_FALSE(systemInstallerBusy(lock));  // no such file
    const int holder = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    EXPECT_FALSE(systemInstallerBusy(lock));
    // The zeroed start and length make the lock cover the whole file, and open file description
    // locks require the zero l_pid.
    struct flock hold {};
    hold.l_type = F_WRLCK;
    hold.l_whence = SEEK_SET;
    // An open file description lock conflicts with other descriptors even inside one process. A
    // plain F_SETLK lock belongs to the process and would not conflict with a query made by this
    // same test.
    ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &hold), 0);
    EXPECT_TRUE(systemInstallerBusy(lock));
    hold.l_type = F_UNLCK;
    ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &hold), 0);
    EXPECT_FALSE(systemInstallerBusy(lock));
    ::close(holder);
}

}  // namespace
