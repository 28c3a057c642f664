// The driver-install worker: which listed device it installs for, where its
// package goes, and whole runs on its own thread against phones on the
// simulated USB bus (one the user may not open yet, one that can be used, a
// system installer that stays busy).

#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/UsbContext.h"
#include "receivers/usbdriver/DriverInstallWorker.h"

namespace {

using platform::usbdriver::ListedDevice;
using receivers::DriverInstallWorker;
using receivers::UsbDriverKind;
using Outcome = DriverInstallWorker::Outcome;

// QCoreApplication keeps references to argc and argv, so both are static and outlive this call.
// The application is created on first use and shared by later tests, since Qt allows one per
// process; it is never deleted.
QCoreApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "DriverInstallWorkerTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

ListedDevice listed(std::uint16_t vendor, std::uint16_t product, std::string description) {
    ListedDevice device;
    device.usb.vendorId = vendor;
    device.usb.productId = product;
    // The session id packs both ids: 18D1 and 2D04 give 0x18D12D04. Two entries with equal ids
    // therefore share a session id, and only the description tells them apart.
    device.usb.sessionId = (static_cast<std::uint64_t>(vendor) << 16) | product;
    device.description = std::move(description);
    return device;
}

TEST(DriverInstallWorkerTest, ChoosesTheDeviceThatTriggeredTheInstallation) {
    struct Case {
        const char* name;
        std::vector<ListedDevice> devices;
        int vendor;
        int product;
        UsbDriverKind kind;
        int chosen;  // index into devices, -1 for none
    };
    const std::vector<Case> cases = {
        {"accessory listed as 2D04 while 2D00 was named",
         {listed(0x05AC, 0x12A8, "iPhone"), listed(0x18D1, 0x2D04, "Pixel")},
         0x18D1,
         0x2D00,
         UsbDriverKind::LibusbK,
         1},
        {"the named accessory product before another of the family",
         {listed(0x18D1, 0x2D04, "Pixel"), listed(0x18D1, 0x2D00, "Pixel")},
         0x18D1,
         0x2D00,
         UsbDriverKind::LibusbK,
         1},
        {"the triggering phone, not the first listed Android phone",
         {listed(0x18D1, 0x4EE1, "Pixel"), listed(0x04E8, 0x6860, "Galaxy")},
         0x04E8,
         0x6860,
         UsbDriverKind::WinUsb,
         1},
        {"another Android phone is not installed for",
         {listed(0x18D1, 0x4EE1, "Pixel")},
         0x04E8,
         0x6860,
         UsbDriverKind::WinUsb,
         -1},
        {"the composite parent, not the interface entry",
         {listed(0x05AC, 0x12A8, "Apple Mobile Device Interface"),
          listed(0x05AC, 0x12A8, "Apple Mobile Device Composite Parent")},
         0x05AC,
         0x12A8,
         UsbDriverKind::LibusbWin32,
         1},
        {"an interface entry alone is never chosen",
         {listed(0x18D1, 0x2D00, "ADB Interface")},
         0x18D1,
         0x2D00,
         UsbDriverKind::LibusbK,
         -1},
        {"product id 0 is not a phone",
         {listed(0x18D1, 0, "Pixel")},
         0x18D1,
         0,
         UsbDriverKind::WinUsb,
         -1},
        {"a vendor outside the Android list",
         {listed(0x1234, 0x5678, "Phone")},
         0x1234,
         0x5678,
         UsbDriverKind::WinUsb,
         -1},
        {"the iPhone only for its screen-capture ids",
         {listed(0x05AC, 0x12A8, "iPhone")},
         0x05AC,
         0x12A8,
         UsbDriverKind::LibusbWin32,
         0},
        {"no kind, no device",
         {listed(0x18D1, 0x2D00, "Pixel")},
         0x18D1,
         0x2D00,
         UsbDriverKind::None,
         -1},
    };
    for (const Case& c : cases) {
        // Names the failing row in the test output, as all rows share the assertions below.
        SCOPED_TRACE(c.name);
        const auto device =
            DriverInstallWorker::chooseDevice(c.devices, c.vendor, c.product, c.kind);
        // A row expecting no device ends here, before -1 could be cast to an index.
        if (c.chosen < 0) {
            EXPECT_FALSE(device.has_value());
            continue;
        }
        ASSERT_TRUE(device.has_value());
        EXPECT_EQ(device->usb.sessionId,
                  c.devices[static_cast<std::size_t>(c.chosen)].usb.sessionId);
        // Needed beside the session id for the composite-parent row: both of its entries carry
        // 05AC:12A8, so a wrong choice would show in the description alone.
        EXPECT_EQ(device->description, c.devices[static_cast<std::size_t>(c.chosen)].description);
    }
}

// Base and name stay the same for the three kinds, so only the folder between them differs; the
// iPhone's path has none.
TEST(DriverInstallWorkerTest, PackagesStayUnderTheirFixedFolders) {
    const QString name = QStringLiteral("VID_18D1_PID_2D00");
    EXPECT_EQ(DriverInstallWorker::packageFolder("/w", UsbDriverKind::WinUsb, name),
              "/w/ozra_driver/VID_18D1_PID_2D00");
    EXPECT_EQ(DriverInstallWorker::packageFolder("/w", UsbDriverKind::LibusbK, name),
              "/w/ozra_libK_driver/VID_18D1_PID_2D00");
    EXPECT_EQ(DriverInstallWorker::packageFolder("/w", UsbDriverKind::LibusbWin32, name),
              "/w/VID_18D1_PID_2D00");
}

// An accessory-mode phone whose device node may be closed to the user.
class AccessoryPhone : public platform::usb::SimulatedUsbDevice {
public:
    platform::usb::UsbDeviceInfo identity() const override {
        platform::usb::UsbDeviceInfo info;
        info.vendorId = 0x18D1;
        // Differs on purpose from the 2D00 that the runs pass to setDevice(), so each run on this
        // phone also depends on the match within the accessory family.
        info.productId = 0x2D04;
        info.configurationCount = 1;
        // Has to agree with the index that stringDescriptor() answers, or the phone would have no
        // product name.
        info.productIndex = 2;
        return info;
    }
    std::vector<platform::usb::UsbConfigInfo> configurations() const override {
        platform::usb::UsbConfigInfo config;
        config.configurationValue = 1;
        return {config};
    }
    std::string stringDescriptor(std::uint8_t index) const override {
        // The colon and question mark are awkward in file names; the expected package path is
        // built from the ids and contains neither.
        return index == 2 ? "Pixel: accessory?" : "";
    }
    platform::usb::UsbError onOpen() override {
        return denied.load() ? platform::usb::UsbError::Access : platform::usb::UsbError::Ok;
    }
    // Atomic because the test changes it from its own thread while onOpen() may be called from
    // another; a change takes effect at the next open.
    std::atomic<bool> denied{false};
};

class DriverInstallRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        // The worker builds its package folder under the current directory, so this keeps the
        // output of a run inside the temporary folder.
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        bus = std::make_shared<platform::usb::SimulatedUsbBus>(
            (dir.path() + "/usb.sock").toStdString());
        std::string error;
        ASSERT_TRUE(bus->start(&error)) << error;
        // Set once the bus has started, so that the variable names a socket that is already being
        // served.
        setenv(platform::usb::kSimulatedBusVariable, bus->socketPath().c_str(), 1);
        phone = std::make_shared<AccessoryPhone>();
        ASSERT_TRUE(bus->attach(phone));
    }
    void TearDown() override {
        unsetenv(platform::usb::kSimulatedBusVariable);
        bus->stop();
        // Leaves the temporary folder before the fixture's members are destroyed and the folder is
        // removed.
        QDir::setCurrent(previous);
    }

    // One run the way the callers start it: a thread of its own whose end
    // deletes thread and worker.
    Outcome runOnThread(DriverInstallWorker::Options options, QString* package) {
        // Created without a parent because moveToThread() refuses an object that has one.
        auto* worker = new DriverInstallWorker(nullptr, std::move(options));
        worker->setDevice(0x18D1, 0x2D00, static_cast<int>(UsbDriverKind::LibusbK));
        auto* thread = new QThread();
        worker->moveToThread(thread);
        bool finished = false;
        bool ended = false;
        Outcome outcome = Outcome::NotRun;
        QObject::connect(thread, &QThread::started, worker,
                         &DriverInstallWorker::onStartInstallDriver);
        // The QThread object lives on the calling thread, so this quit is queued there and takes
        // effect only while the loop below processes events.
        QObject::connect(worker, &DriverInstallWorker::finishInstalling, thread, &QThread::quit);
        // The direct connection runs the lambda on the worker's thread during the emit, while the
        // worker still exists. Its results must be copied now, as the thread's finished signal
        // deletes the worker.
        QObject::connect(
            worker, &DriverInstallWorker::finishInstalling, worker,
            [&, worker] {
                finished = true;
                outcome = worker->outcome();
                *package = worker->packagePath();
            },
            Qt::DirectConnection);
        // Lives on the calling thread, so the flag is set there from processEvents() and the loop
        // below can read it without a lock.
        QObject probe;
        QObject::connect(thread, &QThread::finished, &probe, [&] { ended = true; });
        // Deferred deletions are still carried out after the thread's event loop has stopped, so
        // the worker is destroyed on its own thread.
        QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->start();
        // Twice the default 15 s wait for the system installer, so a run that uses up that wait
        // can still end normally.
        QDeadlineTimer deadline(30000);
        while (!ended && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        EXPECT_TRUE(finished);
        EXPECT_TRUE(ended);
        return outcome;
    }

    // Declared first and so destroyed last: the folder is removed after the phone and the bus,
    // whose socket lies in it.
    QTemporaryDir dir;
    QString previous;
    std::shared_ptr<platform::usb::SimulatedUsbBus> bus;
    std::shared_ptr<AccessoryPhone> phone;
};

TEST_F(DriverInstallRunTest, ReportsAccessThenUsableUnderTheIdsFolder) {
    // The path carries 2D04, the product of the device found, although the run was started for
    // 2D00.
    const QString expected =
        dir.path() + "/ozra_libK_driver/VID_18D1_PID_2D04/VID_18D1_PID_2D04.inf";
    QString package;
    phone->denied = true;
    // The installer's lock lives in the test's folder: an idle installer.
    DriverInstallWorker::Options options;
    options.systemInstallerLock = (dir.path() + "/lock-frontend").toStdString();
    EXPECT_EQ(runOnThread(options, &package), Outcome::NoAccess);
    // A closed device node does not undo the preparation: the package path is reported and the
    // file stays on disk.
    EXPECT_EQ(package, expected);
    EXPECT_TRUE(QFile::exists(expected));
    phone->denied = false;
    // The second run uses a new worker and finds the package folder already there, so an existing
    // package must not make it fail.
    EXPECT_EQ(runOnThread(options, &package), Outcome::Usable);
    // Nothing was written outside the fixed folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("ozra_libK_driver")});
}

TEST_F(DriverInstallRunTest, BusySystemInstallerSkipsTheInstallationAndStillFinishes) {
    const std::string lock = (dir.path() + "/lock-frontend").toStdString();
    const int holder = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    // The empty braces zero the rest: start 0 with length 0 locks the whole file, and open file
    // description locks require l_pid to be 0.
    struct flock hold {};
    hold.l_type = F_WRLCK;
    hold.l_whence = SEEK_SET;
    // An open file description lock conflicts with other descriptors even inside one process. A
    // classic F_SETLK lock belongs to the process, so the worker, running in this same process,
    // would not be held up by it.
    ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &hold), 0);
    DriverInstallWorker::Options options;
    options.systemInstallerLock = lock;
    // With the default poll of 300 ms this allows about three steps, instead of 15 s of waiting.
    options.installerIdleWait = std::chrono::milliseconds(900);
    QString package;
    // Makes a skipped installation distinguishable: a run that went past the wait would report
    // NoAccess, as in the test above.
    phone->denied = true;
    EXPECT_EQ(runOnThread(options, &package), Outcome::InstallerBusy);
    ::close(holder);
}

TEST_F(DriverInstallRunTest, NoMatchingDeviceEndsTheRun) {
    // Removes the only phone, so the list is empty and the run ends with NoDevices, before any
    // matching could give NoMatch.
    bus->detach(*phone);
    DriverInstallWorker worker;
    worker.setDevice(0x18D1, 0x2D00, static_cast<int>(UsbDriverKind::LibusbK));
    int finished = 0;
    QObject::connect(&worker, &DriverInstallWorker::finishInstalling, [&] { ++finished; });
    // Called directly on the test's thread: the slot and the connected lambda run synchronously,
    // so no event loop is needed and the counter is final when the call returns.
    worker.onStartInstallDriver();
    EXPECT_EQ(worker.outcome(), Outcome::NoDevices);
    EXPECT_EQ(finished, 1);
}

}  // namespace
