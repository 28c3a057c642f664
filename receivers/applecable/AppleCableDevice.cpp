/*
 * Takes a phone on the USB cable from first opening to a claimed interface with a read and a write
 * endpoint, and gives it all back. open() runs in stages, and each stores what it gained in a
 * member: the companion, the context, the handle, then the claimed interface number. A stage that
 * fails returns at once and leaves the earlier gains in place, so close() or the destructor must
 * follow to free them. close() looks at those same members, which lets it clean up after a partial
 * open() and be called twice.
 */
#include "receivers/applecable/AppleCableDevice.h"

#include <thread>

#include <QDebug>

namespace receivers {

using platform::usb::UsbError;

namespace {

void logStep(const char* text, UsbError error) {
    qWarning().noquote() << text << "(" << platform::usb::usbErrorText(error) << ")";
}

}  // namespace

AppleCableDevice::AppleCableDevice(std::string companionPath, Callbacks callbacks,
                                   const std::atomic<bool>* stop)
    : companionPath_(std::move(companionPath)), callbacks_(std::move(callbacks)), stop_(stop) {
}

AppleCableDevice::~AppleCableDevice() {
    close();
}

// The flag belongs to the caller and must outlive this object; a null pointer means that the
// search cannot be aborted.
bool AppleCableDevice::stopRequested() const {
    return stop_ != nullptr && stop_->load();
}

bool AppleCableDevice::startCompanion() {
    // No companion configured counts as success, so open() goes on.
    if (companionPath_.empty()) {
        return true;
    }
    platform::SpawnOptions options;
    options.program = companionPath_;
    // The companion ends with the session's thread at the latest.
    options.dieWithParent = true;
    platform::ProcessError error = platform::ProcessError::None;
    companion_ = platform::Process::spawn(options, &error);
    if (!companion_.valid()) {
        qWarning().noquote() << "苹果有线辅助程序启动失败:"
                             << QString::fromStdString(companionPath_) << static_cast<int>(error);
        return false;
    }
    return true;
}

std::optional<AppleCableDevice::ScreenCaptureInterface>
AppleCableDevice::findScreenCaptureInterface(platform::usb::UsbDeviceHandle& handle) {
    const int count = handle.info().configurationCount;
    for (int index = count - 1; index >= 0; --index) {
        const auto config = handle.configDescriptor(index);
        // A descriptor that cannot be read is skipped, so the other configurations still get their
        // turn.
        if (!config) {
            continue;
        }
        for (auto iface = config->interfaces.rbegin(); iface != config->interfaces.rend();
             ++iface) {
            for (const platform::usb::UsbAltSetting& alt : iface->altSettings) {
                if (alt.interfaceClass == kInterfaceClass &&
                    alt.interfaceSubClass == kInterfaceSubClass) {
                    // Returns the configuration's own value, which setConfiguration() needs, not
                    // the index used for the search.
                    return ScreenCaptureInterface{alt, config->configurationValue};
                }
            }
        }
    }
    return std::nullopt;
}

bool AppleCableDevice::open() {
    // Stays the answer for failures that store no code of their own, such as a search that finds
    // nothing.
    openError_ = UsbError::Other;
    if (!startCompanion()) {
        return false;
    }
    UsbError error = UsbError::Ok;
    context_ = platform::usb::createUsbContext(&error);
    if (!context_) {
        logStep("libusb初始化失败,请重试！若多次出现请重启手机", error);
        return false;
    }
    handle_ = context_->openFirst(kVendorId, kProductId, &error);
    if (!handle_) {
        openError_ = error;
        logStep("打开苹果设备失败,请重试！若多次出现请重启手机", error);
        return false;
    }
    handle_->reset();
    // Leave the screen-capture configuration, then ask for it: the phone
    // re-enumerates with the extra interface. The answers do not matter.
    handle_->controlOut({platform::usb::kRequestTypeVendorOut, 0x52, 0, 0}, {}, kControlTimeout);
    handle_->controlOut({platform::usb::kRequestTypeVendorOut, 0x52, 0, 2}, {}, kControlTimeout);

    std::optional<ScreenCaptureInterface> found = findScreenCaptureInterface(*handle_);
    // The first search above uses the handle already open. The retries add at most 30 x 50 ms =
    // 1.5 s of pauses.
    for (int retry = 0; !found && retry < kSearchRetries && !stopRequested(); ++retry) {
        std::this_thread::sleep_for(kSearchPause);
        // A phone that has re-enumerated is a new device on the bus, so the old handle is dropped
        // before opening again. The open may fail while the phone is away; the loop then just
        // tries again.
        handle_.reset();
        handle_ = context_->openFirst(kVendorId, kProductId);
        if (handle_) {
            found = findScreenCaptureInterface(*handle_);
        }
    }
    if (!found || !handle_) {
        logStep("开启通信端口失败,请重试！若多次出现请重启手机", UsbError::NotFound);
        return false;
    }
    // The callback is asked once and does any waiting itself; a missing callback counts as not
    // ready.
    if (!companionPath_.empty() && !(callbacks_.screencastReady && callbacks_.screencastReady())) {
        logStep("等待preflight超时,请重试！若多次出现请重启手机", UsbError::Timeout);
        return false;
    }
    error = handle_->setConfiguration(found->configurationValue);
    if (error != UsbError::Ok) {
        openError_ = error;
        logStep("开启通信端口失败,请重试！若多次出现请重启手机", error);
        return false;
    }
    const int number = found->setting.interfaceNumber;
    // Comes after the configuration is set, since a kernel driver may bind to the new interfaces
    // and would block the claim.
    handle_->detachKernelDriverIfActive(number);
    error = handle_->claimInterface(number);
    if (error != UsbError::Ok) {
        openError_ = error;
        logStep("claim通信端口失败,请重试！若多次出现请重启手机", error);
        return false;
    }
    // Stored only after a successful claim, so close() releases nothing it does not hold.
    // Interface 0 is valid, hence -1 for none.
    claimedInterface_ = number;
    const auto& endpoints = found->setting.endpoints;
    if (endpoints.size() < 2) {
        logStep("claim通信端口失败,请重试！若多次出现请重启手机", UsbError::NotFound);
        return false;
    }
    readEndpoint_ = endpoints[0].address;
    writeEndpoint_ = endpoints[1].address;
    handle_->clearHalt(readEndpoint_);
    handle_->clearHalt(writeEndpoint_);
    openError_ = UsbError::Ok;
    return true;
}

void AppleCableDevice::close() {
    if (handle_) {
        handle_->cancelTransfers();
        if (claimedInterface_ >= 0) {
            handle_->releaseInterface(claimedInterface_);
            claimedInterface_ = -1;
        }
        // The handle goes before the context, because libusb wants its devices closed before it
        // exits.
        handle_.reset();
    }
    context_.reset();
    if (companion_.valid()) {
        companion_.terminate();
        companion_.wait(std::chrono::milliseconds(1000));
        companion_ = platform::Process();
    }
    // Lets go of whatever the callbacks captured. With a companion, a later open() on this object
    // would stop at the ready check.
    callbacks_ = {};
}

}  // namespace receivers
