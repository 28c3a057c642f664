#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "platform/usbdriver/UsbDriverPackage.h"
#include "receivers/usbdriver/UsbDriverKind.h"

// One driver installation for one phone: the device that needs it is found
// in the list of attached devices, a package named by its ids is prepared in
// a fixed folder under the current directory ("ozra_driver/<name>" for an
// Android phone in normal mode, "ozra_libK_driver/<name>" in accessory mode,
// "<name>" for the iPhone), and installed once the system installer is idle
// (at most 15 s); see platform/usbdriver for what installing means here.
// The caller finds out by opening the device again.
//
// The device chosen is the one that triggered the installation: the ids
// given to setDevice() (for the accessory mode, any of its products 2D00 to
// 2D05 when the given one is not listed), of the kind's vendors, whose
// description does not name a single interface.
//
// Lifecycle: created without parent, setDevice(), moved to a QThread whose
// started signal runs onStartInstallDriver(); finishInstalling() is emitted
// on every way out and quits the thread, whose finished signal deletes both.
// A worker runs once. Installations of all workers are serialised by one
// process-wide lock; listing and preparing run side by side.
//
// Threads: constructed on the caller's thread; onStartInstallDriver() on the
// worker's.
namespace receivers {

class DriverInstallWorker : public QObject {
    Q_OBJECT

public:
    struct Options {
        std::string systemInstallerLock = platform::usbdriver::kSystemInstallerLock;
        std::chrono::milliseconds installerIdleWait{15000};
        std::chrono::milliseconds installerPoll{300};
    };

    enum class Outcome {
        NotRun,
        NoDevices,      // the listing failed or was empty
        NoMatch,        // no listed device fits
        PrepareFailed,  // the folder or the package could not be written
        InstallerBusy,  // the system installer stayed busy; nothing installed
        Usable,         // installed: the device can be opened
        NoAccess,       // installed, but this user cannot open the device node
        Failed,         // the installation failed otherwise
    };

    explicit DriverInstallWorker(QObject* parent = nullptr);
    DriverInstallWorker(QObject* parent, Options options);

    // The triggering device and the driver it needs; before the thread starts.
    void setDevice(int vendorId, int productId, int kind);

    Outcome outcome() const { return outcome_.load(); }
    // The package file written by the run ("" when none), and the node of
    // the device it was written for ("" when none); read after
    // finishInstalling, or from a connection to it.
    QString packagePath() const;
    QString deviceNode() const;

    // The device a run installs for (see above); nothing when none fits.
    static std::optional<platform::usbdriver::ListedDevice> chooseDevice(
        const std::vector<platform::usbdriver::ListedDevice>& devices, int vendorId, int productId,
        UsbDriverKind kind);
    // The package folder of `kind` for a device named `name`, under `base`.
    static QString packageFolder(const QString& base, UsbDriverKind kind, const QString& name);
    // Waits in steps of `poll` while the system installer is busy, at most
    // `limit`; true when it is idle (a limit of 0 or less: false at once).
    static bool waitForInstallerIdle(const std::string& lockPath, std::chrono::milliseconds limit,
                                     std::chrono::milliseconds poll);

signals:
    void finishInstalling();

public slots:
    void onStartInstallDriver();

private:
    Outcome run();

    const Options options_;
    // Set before the thread starts.
    int vendorId_ = 0;
    int productId_ = 0;
    UsbDriverKind kind_ = UsbDriverKind::None;
    std::atomic<Outcome> outcome_{Outcome::NotRun};
    QString packagePath_;  // worker thread; read after finishInstalling
    QString deviceNode_;   // worker thread; read after finishInstalling
};

}  // namespace receivers
