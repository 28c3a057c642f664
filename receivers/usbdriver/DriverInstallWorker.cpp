/*
 * Finds one listed USB device, writes a driver package for it and installs that package.
 * setDevice() has to come first, since run() picks the device by the ids and kind stored there.
 * onStartInstallDriver() then does all the work in the calling thread, stores the outcome and
 * emits finishInstalling(). The path getters give results only after an outcome is stored.
 */
#include "receivers/usbdriver/DriverInstallWorker.h"

#include <mutex>
#include <thread>

#include <QDebug>
#include <QDir>

#include "platform/usb/UsbContext.h"

namespace receivers {

namespace {

namespace driver = platform::usbdriver;

// Two installations never run at the same time.
std::mutex& installLock() {
    // A function-local static gives the whole process one mutex, shared by every worker object,
    // and its first use is thread-safe.
    static std::mutex lock;
    return lock;
}

driver::DriverType driverTypeOf(UsbDriverKind kind) {
    switch (kind) {
        case UsbDriverKind::LibusbWin32:
            return driver::DriverType::LibusbWin32;
        case UsbDriverKind::LibusbK:
            return driver::DriverType::LibusbK;
        default:
            return driver::DriverType::WinUsb;
    }
}

// Guards against putting a driver on an unrelated device: LibusbWin32 accepts just 05AC:12A8, and
// the other two kinds need an Android vendor and a nonzero product. A kind outside the enum fits
// nothing and ends as NoMatch.
bool fitsKind(const driver::ListedDevice& device, UsbDriverKind kind) {
    const std::uint16_t vendor = device.usb.vendorId;
    const std::uint16_t product = device.usb.productId;
    switch (kind) {
        case UsbDriverKind::LibusbWin32:
            return vendor == 0x05AC && product == 0x12A8;
        case UsbDriverKind::WinUsb:
        case UsbDriverKind::LibusbK:
            return isAndroidVendor(vendor) && product != 0;
        default:
            return false;
    }
}

// The whole device or its composite parent, never a single interface entry.
bool namesWholeDevice(const std::string& description) {
    // "Phone (Interface 1)" is refused, while "Phone" and "Phone (Composite Parent)" are accepted.
    // The search is case-sensitive.
    return description.find("Interface") == std::string::npos ||
           description.find("Composite Parent") != std::string::npos;
}

}  // namespace

DriverInstallWorker::DriverInstallWorker(QObject* parent) : DriverInstallWorker(parent, Options{}) {
}

DriverInstallWorker::DriverInstallWorker(QObject* parent, Options options)
    : QObject(parent), options_(std::move(options)) {
}

// The kind is cast without a check; an unknown number is turned away later by fitsKind().
void DriverInstallWorker::setDevice(int vendorId, int productId, int kind) {
    vendorId_ = vendorId;
    productId_ = productId;
    kind_ = static_cast<UsbDriverKind>(kind);
}

// The outcome is loaded before the string is touched. In a first run, run() fills the path before
// the outcome is stored, so a caller sees either an empty string or the finished path.
QString DriverInstallWorker::packagePath() const {
    return outcome_.load() == Outcome::NotRun ? QString() : packagePath_;
}

QString DriverInstallWorker::deviceNode() const {
    return outcome_.load() == Outcome::NotRun ? QString() : deviceNode_;
}

std::optional<driver::ListedDevice> DriverInstallWorker::chooseDevice(
    const std::vector<driver::ListedDevice>& devices, int vendorId, int productId,
    UsbDriverKind kind) {
    // Remembers the first accessory-mode match while the loop goes on, because an exact match
    // later in the list must still win. Asked for 18D1:2D00 with only 18D1:2D01 listed, the
    // LibusbK kind gets the latter.
    const driver::ListedDevice* family = nullptr;
    for (const driver::ListedDevice& device : devices) {
        if (!fitsKind(device, kind) || !namesWholeDevice(device.description)) {
            continue;
        }
        if (device.usb.vendorId == vendorId && device.usb.productId == productId) {
            return device;
        }
        // The accessory session names its phone 18D1:2D00 for every
        // accessory-mode product.
        if (family == nullptr && kind == UsbDriverKind::LibusbK && vendorId == kAccessoryVendorId &&
            isAccessoryProduct(static_cast<std::uint16_t>(productId)) &&
            device.usb.vendorId == kAccessoryVendorId && isAccessoryProduct(device.usb.productId)) {
            family = &device;
        }
    }
    if (family != nullptr) {
        return *family;
    }
    return std::nullopt;
}

// With base /app and name X, WinUsb gives /app/ozra_driver/X, LibusbK gives
// /app/ozra_libK_driver/X, and the remaining kind gives /app/X.
QString DriverInstallWorker::packageFolder(const QString& base, UsbDriverKind kind,
                                           const QString& name) {
    switch (kind) {
        case UsbDriverKind::WinUsb:
            return QDir(base).filePath(QStringLiteral("ozra_driver/") + name);
        case UsbDriverKind::LibusbK:
            return QDir(base).filePath(QStringLiteral("ozra_libK_driver/") + name);
        default:
            return QDir(base).filePath(name);
    }
}

bool DriverInstallWorker::waitForInstallerIdle(const std::string& lockPath,
                                               std::chrono::milliseconds limit,
                                               std::chrono::milliseconds poll) {
    // Counts only the time slept. A limit of 1000 ms with a poll of 300 ms checks at 0, 300, 600
    // and 900, then gives up after 1200 ms. A limit of 0 returns false without a check, and poll
    // must be above zero for the wait to end.
    for (std::chrono::milliseconds waited{0}; waited < limit; waited += poll) {
        if (!driver::systemInstallerBusy(lockPath)) {
            return true;
        }
        std::this_thread::sleep_for(poll);
    }
    return false;
}

void DriverInstallWorker::onStartInstallDriver() {
    // The outcome is stored before the signal, so a slot that reads it gets this run's result. The
    // signal follows failures as well.
    outcome_.store(run());
    emit finishInstalling();
}

DriverInstallWorker::Outcome DriverInstallWorker::run() {
    std::unique_ptr<platform::usb::UsbContext> context = platform::usb::createUsbContext();
    if (!context) {
        return Outcome::NoDevices;
    }
    const std::vector<driver::ListedDevice> devices = driver::listDevices(*context);
    if (devices.empty()) {
        return Outcome::NoDevices;
    }
    const auto device = chooseDevice(devices, vendorId_, productId_, kind_);
    if (!device) {
        qInfo().noquote() << "[receivers/usbdriver] no listed device needs the driver for"
                          << QString::asprintf("%04X:%04X", vendorId_, productId_);
        return Outcome::NoMatch;
    }
    // The name comes from the device found, not from the ids asked for, since an accessory match
    // can have another product id.
    const QString name =
        QString::fromStdString(driver::packageName(device->usb.vendorId, device->usb.productId));
    const QString infName = name + QStringLiteral(".inf");
    const QString folder = packageFolder(QDir::currentPath(), kind_, name);
    if (kind_ == UsbDriverKind::LibusbWin32) {
        qInfo().noquote() << "描述符:" << QString::fromStdString(device->description);
    }
    if (driver::prepareDriver(*device, folder.toStdString(), infName.toStdString(),
                              driverTypeOf(kind_)) != driver::DriverError::None) {
        qWarning().noquote() << "[receivers/usbdriver] the driver package could not be written in"
                             << folder;
        return Outcome::PrepareFailed;
    }
    // Set before the installation, so a busy installer, a refused access or a failure still lets
    // callers find the package that was written.
    packagePath_ = QDir(folder).filePath(infName);
    deviceNode_ = QString::fromStdString(driver::deviceNodePath(device->usb));

    // Held through both the idle wait and the installation. A second worker blocks here and starts
    // its own idle wait only after the first has finished.
    std::lock_guard<std::mutex> lock(installLock());
    if (!waitForInstallerIdle(options_.systemInstallerLock, options_.installerIdleWait,
                              options_.installerPoll)) {
        qWarning().noquote() << "System install busy, skip driver install";
        return Outcome::InstallerBusy;
    }
    const driver::DriverError result =
        driver::installDriver(*context, *device, folder.toStdString(), infName.toStdString());
    switch (result) {
        case driver::DriverError::None:
            qInfo().noquote() << "[receivers/usbdriver]" << name << "can be used";
            return Outcome::Usable;
        // Kept apart from Failed because the user can act on it: the access rule in the package is
        // what this account needs to open the device.
        case driver::DriverError::Access:
            qWarning().noquote() << "[receivers/usbdriver]" << name << "at"
                                 << QString::fromStdString(driver::deviceNodePath(device->usb))
                                 << "cannot be opened by this user; the access rule is in"
                                 << packagePath_;
            return Outcome::NoAccess;
        default:
            qWarning().noquote() << "[receivers/usbdriver]" << name
                                 << "could not be installed:" << driver::driverErrorText(result);
            return Outcome::Failed;
    }
}

}  // namespace receivers
