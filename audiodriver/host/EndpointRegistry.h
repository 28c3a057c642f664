#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry/RegistryStore.h"

// The virtual audio device and its two audio endpoints in the device
// database of the registry store (layout: vmic/DeviceDatabase.h). The host
// records the device node ("ROOT\TeskarAudioDriver") and the speaker and
// microphone endpoints there when they are missing, the way the system's
// device installation would, and reads their friendly names back; the
// microphone library renames them in the same place.
//
// Threads: any thread; every call is a few store transactions.
namespace audiodriver::host {

struct EndpointName {
    std::string subdevice;     // "WaveSpeaker" or "WaveMicArray1"
    bool capture = false;      // microphone (true) or speaker endpoint
    std::string friendlyName;  // empty when the endpoint is not recorded
};

class EndpointRegistry {
public:
    explicit EndpointRegistry(platform::RegistryStore store);

    // Records what is missing (a name already given is kept). 0, or the
    // store's error (access denied for a user who may not change the
    // machine hive; the names can still be read then).
    std::uint32_t registerDevice() const;

    // The device node's friendly name (its description when it has none);
    // empty when the node is absent.
    std::string deviceName() const;

    // The endpoints of the device node, speaker first.
    std::vector<EndpointName> endpointNames() const;

private:
    // Key path and instance id of the node whose hardware ids name this
    // driver; false when there is none.
    bool findNode(std::string* keyPath, std::string* instanceId) const;

    platform::RegistryStore store_;
};

}  // namespace audiodriver::host
