#pragma once

#include <string>

#include "platform/registry/RegistryStore.h"
#include "vmic/engine/HResult.h"

// Reads and renames the virtual audio device (hardware id
// "ROOT\TeskarAudioDriver") and its audio endpoints in the device database
// of the registry store (layout: vmic/DeviceDatabase.h).
//
// Threads: any thread; no shared state (concurrent calls race only inside
// the store, whose every call is one transaction).
namespace vmic {

class DeviceNaming {
public:
    explicit DeviceNaming(platform::RegistryStore store) : store_(std::move(store)) {}

    // Copies the device's friendly name (or its description) into buffer,
    // truncated to capacity - 1 characters and terminated. E_INVALIDARG for a
    // null buffer or capacity <= 0, 0x80070490 when the device is absent.
    HResult readName(wchar_t* buffer, int capacity) const;
    // Renames the device node and every endpoint that belongs to it.
    // E_INVALIDARG for null or empty, E_ACCESSDENIED without the right to
    // change the device database, 0x80070490 when the device is absent.
    HResult writeName(const wchar_t* name) const;

private:
    // The node's key path and instance id; kNotFound when absent.
    HResult findNode(std::string& keyPath, std::string& instanceId) const;

    platform::RegistryStore store_;
};

}  // namespace vmic
