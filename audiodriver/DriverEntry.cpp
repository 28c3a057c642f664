/*
 * Connects the driver to the framework and the port class, and ties the adapter object's lifetime
 * to its device. DriverEntry creates the framework driver, initialises the port class with
 * addAdapterDevice, then puts its own Plug and Play and unload routines in front of the port
 * class's. startAdapterDevice later builds the adapter, installs the endpoints and leaves one
 * reference in the device extension, which dispatchPnp releases on stop or removal. The two
 * file-level handles last from DriverEntry to unloadDriver.
 */
#include "audiodriver/DriverEntry.h"

#include "audiodriver/AudioAdapter.h"
#include "audiodriver/DriverTags.h"
#include "audiodriver/EndpointDescriptor.h"
#include "audiodriver/SectionBridge.h"

namespace audiodriver {

namespace {

pd::WdfHandle wdfDriver = nullptr;            // framework driver object of this image
pd::UnloadRoutine portClassUnload = nullptr;  // the unload the port class installed

const EndpointDescriptor* const kRenderEndpoints[] = {&speakerEndpoint()};
const EndpointDescriptor* const kCaptureEndpoints[] = {&microphoneEndpoint()};

// Unlike the capture path, this asks for the port pointers, because the event tracing helper is
// queried from the wave port. Both ports are released here whether or not the installation
// succeeded.
pd::NtStatus installRenderEndpoint(IAudioAdapter* adapter, pd::Irp* irp,
                                   const EndpointDescriptor* endpoint) {
    pd::IUnknownLike* topologyPort = nullptr;
    pd::IUnknownLike* wavePort = nullptr;
    const pd::NtStatus status = adapter->installEndpoint(irp, endpoint, nullptr, &topologyPort,
                                                         &wavePort, nullptr, nullptr);
    if (wavePort != nullptr) {
        pd::IPortClsEtwHelper* helper = nullptr;
        if (pd::ntSuccess(pd::queryAs(wavePort, &helper))) {
            adapter->setEtwHelper(helper);
            helper->release();
        }
    }
    pd::releaseAndClear(topologyPort);
    pd::releaseAndClear(wavePort);
    return status;
}

}  // namespace

pd::NtStatus addAdapterDevice(pd::DriverObject* driver, pd::DeviceObject* physicalDevice) {
    return pd::pcAddAdapterDevice(driver, physicalDevice, startAdapterDevice, 4, 0);
}

pd::NtStatus startAdapterDevice(pd::DeviceObject* device, pd::Irp* irp, pd::ResourceList*) {
    AudioAdapter* created = nullptr;
    pd::NtStatus status = AudioAdapter::create(&created, kPoolFlagsNonPagedNx);
    if (!pd::ntSuccess(status)) {
        return status;
    }
    IAudioAdapter* adapter = nullptr;
    // This takes a second reference, the one that ends up in the device extension. The creation
    // reference is dropped at the end of the function on success and failure alike.
    status = pd::queryAs(static_cast<IAudioAdapter*>(created), &adapter);
    if (pd::ntSuccess(status)) {
        status = adapter->init(device);
    }
    if (pd::ntSuccess(status)) {
        status = pd::pcRegisterAdapterPowerManagement(static_cast<IAudioAdapter*>(created), device);
    }
    if (pd::ntSuccess(status)) {
        for (const EndpointDescriptor* endpoint : kRenderEndpoints) {
            status = installRenderEndpoint(adapter, irp, endpoint);
            if (!pd::ntSuccess(status)) {
                break;
            }
        }
    }
    if (pd::ntSuccess(status)) {
        for (const EndpointDescriptor* endpoint : kCaptureEndpoints) {
            status = adapter->installEndpoint(irp, endpoint, nullptr, nullptr, nullptr, nullptr,
                                              nullptr);
            if (!pd::ntSuccess(status)) {
                break;
            }
        }
    }
    if (adapter != nullptr) {
        // The device extension keeps this reference until removal, even when
        // a later step failed.
        if (auto* previous = static_cast<IAudioAdapter*>(device->deviceExtension[kAdapterSlot])) {
            // A device started again without a stop in between still has its earlier adapter in
            // the slot, and that reference would otherwise be lost.
            previous->release();
        }
        device->deviceExtension[kAdapterSlot] = adapter;
    }
    created->nonDelegatingRelease();
    return status;
}

pd::NtStatus dispatchPnp(pd::DeviceObject* device, pd::Irp* irp) {
    if (irp->minorFunction == pd::kIrpMnRemoveDevice ||
        irp->minorFunction == pd::kIrpMnStopDevice ||
        irp->minorFunction == pd::kIrpMnSurpriseRemoval) {
        // Emptying the slot makes the cleanup run once when a surprise removal or stop is followed
        // by a remove. It comes before the request is passed on, after which the request is no
        // longer ours to read.
        if (auto* adapter = static_cast<IAudioAdapter*>(device->deviceExtension[kAdapterSlot])) {
            adapter->clearSubdeviceCache();
            device->deviceExtension[kAdapterSlot] = nullptr;
            adapter->release();
        }
    }
    return pd::pcDispatchIrp(device, irp);
}

void unloadDriver(pd::DriverObject* driver) {
    // Teardown runs in the reverse order of setup: bridge, port class, then framework driver. The
    // adapter class's copy of the handle is cleared too, so it does not outlive the driver object.
    sectionBridge().shutdownBridge();
    if (portClassUnload != nullptr) {
        portClassUnload(driver);
    }
    if (wdfDriver != nullptr) {
        pd::wdfDriverMiniportUnload(wdfDriver);
        wdfDriver = nullptr;
        AudioAdapter::setFrameworkDriver(nullptr);
    }
}

}  // namespace audiodriver

extern "C" platform::portdriver::NtStatus DriverEntry(platform::portdriver::DriverObject* driver,
                                                      const char* registryPath) {
    namespace pd = platform::portdriver;
    using namespace audiodriver;
    const std::string path = registryPath != nullptr ? registryPath : "";
    // Pairs with shutdownBridge in unloadDriver, so that the entry point can run again in a
    // process that keeps the image loaded.
    sectionBridge().rearmAfterShutdown();
    pd::WdfDriverConfig config;
    config.size = 32;
    // The port class owns the dispatch table, so the framework must leave it alone. In return the
    // driver has to call wdfDriverMiniportUnload itself.
    config.driverInitFlags = pd::kWdfDriverInitNoDispatchOverride;
    config.driverPoolTag = kTagAdapter;
    pd::NtStatus status = pd::wdfDriverCreate(driver, path, config, &wdfDriver);
    if (pd::ntSuccess(status)) {
        AudioAdapter::setFrameworkDriver(wdfDriver);
        status = pd::pcInitializeAdapterDriver(driver, path, addAdapterDevice);
    }
    // unloadDriver is not installed yet at this point, so a framework driver that was already
    // created is torn down here.
    if (!pd::ntSuccess(status)) {
        if (wdfDriver != nullptr) {
            pd::wdfDriverMiniportUnload(wdfDriver);
            wdfDriver = nullptr;
            AudioAdapter::setFrameworkDriver(nullptr);
        }
        return status;
    }
    driver->majorFunction[pd::kIrpMjPnp] = dispatchPnp;
    // The port class's unload routine has to be saved before it is replaced, since unloadDriver
    // chains to it. Both overrides follow pcInitializeAdapterDriver, which fills in these entries
    // itself.
    portClassUnload = driver->driverUnload;
    driver->driverUnload = unloadDriver;
    return pd::kStatusSuccess;
}
