/*
 * Installs audio endpoints as pairs of a topology and a wave subdevice and keeps the state they
 * share. create() claims the single adapter slot, init() binds the adapter to its device objects,
 * and installEndpoint() then finds or installs both subdevices, caches them by name and connects
 * their pins. The cache holds references to ports and miniports, and power changes walk the same
 * list to reach the miniports. The destructor gives these up and frees the slot at the end.
 */
#include "audiodriver/AudioAdapter.h"

#include <cstring>

#include "audiodriver/DriverTags.h"
#include "platform/portdriver/KsTypes.h"

namespace audiodriver {

namespace {

// Acts as the slot for the single adapter: create() moves it from 0 to 1, and the destructor or a
// failed allocation brings it back to 0.
std::atomic<int> adapterCount{0};
std::atomic<pd::WdfHandle> frameworkDriver{nullptr};

// These follow the WDM numbering of device power states, where D0 is 1 and D3 is 4, so a larger
// number means a deeper sleep.
constexpr std::uint32_t kPowerD0 = 1;
constexpr std::uint32_t kPowerD3 = 4;

}  // namespace

// Must run before init(), which passes the stored handle on when it creates the framework device.
void AudioAdapter::setFrameworkDriver(pd::WdfHandle driver) {
    frameworkDriver.store(driver);
}

int AudioAdapter::liveAdapters() {
    return adapterCount.load();
}

pd::NtStatus AudioAdapter::create(AudioAdapter** out, std::uint32_t poolFlags) {
    *out = nullptr;
    int expected = 0;
    // The compare-exchange tests and claims the slot in one step, so of two concurrent calls only
    // one goes on and the other gets the busy status.
    if (!adapterCount.compare_exchange_strong(expected, 1)) {
        return pd::kStatusDeviceBusy;
    }
    AudioAdapter* adapter =
        pd::newPoolObject<AudioAdapter>(pd::poolTypeFromFlags(poolFlags), kTagAdapter);
    if (adapter == nullptr) {
        // No object exists whose destructor could free the slot, so it is given back here;
        // otherwise later calls would keep reporting busy.
        adapterCount.store(0);
        return pd::kStatusInsufficientResources;
    }
    // This is the caller's reference, and the caller has to release it.
    adapter->nonDelegatingAddRef();
    *out = adapter;
    return pd::kStatusSuccess;
}

AudioAdapter::~AudioAdapter() {
    if (mixerControls_ != nullptr) {
        pd::freePool(mixerControls_, kTagMixer);
        mixerControls_ = nullptr;
    }
    pd::releaseAndClear(etwHelper_);
    clearSubdeviceCache();
    if (wdfDevice_ != nullptr) {
        pd::wdfObjectDelete(wdfDevice_);
        wdfDevice_ = nullptr;
    }
    // The slot is freed after the rest of the body, so a new adapter cannot be created while this
    // one still holds its framework device or cached subdevices.
    adapterCount.fetch_sub(1);
}

pd::NtStatus AudioAdapter::nonDelegatingQueryInterface(const pd::Guid& iid, void** out) {
    // The class has several interface bases at different addresses. IUnknown is answered through
    // the IAudioAdapter base each time, because COM identity needs the same pointer for every such
    // query.
    if (iid == pd::kIidUnknown || iid == IAudioAdapter::kIid) {
        return answer(static_cast<IAudioAdapter*>(this), out);
    }
    if (iid == pd::IAdapterPowerManagement::kIid) {
        return answer(static_cast<pd::IAdapterPowerManagement*>(this), out);
    }
    return miss(out);
}

// Has to succeed before subdevices are installed, since installation uses both device objects
// stored here. A failure returns at once and leaves what was set so far to the destructor.
pd::NtStatus AudioAdapter::init(pd::DeviceObject* deviceObject) {
    subdevices_ = nullptr;
    pd::releaseAndClear(etwHelper_);
    powerState_ = kPowerD0;
    deviceObject_ = deviceObject;
    if (pd::NtStatus status = pd::pcGetPhysicalDeviceObject(deviceObject, &physicalDeviceObject_);
        !pd::ntSuccess(status)) {
        return status;
    }
    if (pd::NtStatus status =
            pd::wdfDeviceMiniportCreate(frameworkDriver.load(), deviceObject, &wdfDevice_);
        !pd::ntSuccess(status)) {
        return status;
    }
    // The block is allocated once and kept by a repeated init(); the reset below gives it the
    // starting values in both cases.
    if (mixerControls_ == nullptr) {
        mixerControls_ = static_cast<MixerControlState*>(
            pd::allocatePool(pd::PoolType::NonPagedNx, sizeof(MixerControlState), kTagMixer));
        if (mixerControls_ == nullptr) {
            return pd::kStatusInsufficientResources;
        }
    }
    resetMixerControls();
    return pd::kStatusSuccess;
}

// The channel argument is ignored, so the channels of a node share one value. Node ids run from 0
// to 19; a larger id, or a call before the block exists, reads as 0.
std::int32_t AudioAdapter::getMixerMute(std::uint32_t node, std::uint32_t) {
    return (mixerControls_ != nullptr && node < kMixerNodes) ? mixerControls_->mute[node] : 0;
}

// Writes outside the node range are dropped silently, the counterpart of the 0 that the getter
// returns.
void AudioAdapter::setMixerMute(std::uint32_t node, std::uint32_t, std::int32_t value) {
    if (mixerControls_ != nullptr && node < kMixerNodes) {
        mixerControls_->mute[node] = value;
    }
}

// Follows the same range and channel rules as the mute getter. A 0 can thus mean a stored 0 or an
// unknown node.
std::int32_t AudioAdapter::getMixerVolume(std::uint32_t node, std::uint32_t) {
    return (mixerControls_ != nullptr && node < kMixerNodes) ? mixerControls_->volume[node] : 0;
}

void AudioAdapter::setMixerVolume(std::uint32_t node, std::uint32_t, std::int32_t value) {
    if (mixerControls_ != nullptr && node < kMixerNodes) {
        mixerControls_->volume[node] = value;
    }
}

void AudioAdapter::resetMixerControls() {
    if (mixerControls_ == nullptr) {
        return;
    }
    for (std::uint32_t node = 0; node < kMixerNodes; ++node) {
        mixerControls_->mute[node] = 0;
        // As a signed 32-bit value this is -1, which is what getMixerVolume() returns until a
        // volume is set.
        mixerControls_->volume[node] = static_cast<std::int32_t>(0xFFFFFFFFu);
    }
}

pd::NtStatus AudioAdapter::writeEtwEvent(std::uint32_t eventType, std::uint64_t data1,
                                         std::uint64_t data2, std::uint64_t data3,
                                         std::uint64_t data4) {
    // Without a helper the event is dropped and 0, the NTSTATUS success value, is returned, so
    // callers need not know whether a helper is set.
    if (etwHelper_ == nullptr) {
        return 0;
    }
    return etwHelper_->miniportWriteEtwEvent(eventType, data1, data2, data3, data4);
}

// The adapter holds its own reference to the helper until it is replaced or the adapter dies.
// Passing null just drops the current one.
void AudioAdapter::setEtwHelper(pd::IPortClsEtwHelper* helper) {
    pd::releaseAndClear(etwHelper_);
    if (helper != nullptr) {
        helper->addRef();
        etwHelper_ = helper;
    }
}

// Builds one subdevice in a fixed order: device interface, port, miniport, binding the two, then
// registration under the name. From the miniport on, each step runs only if the status is still
// good, so control reaches the releases at the end. The template name and property count are
// accepted but not used.
pd::NtStatus AudioAdapter::installSubdevice(
    pd::Irp* irp, const char* name, const char*, const pd::Guid& portClassId,
    const pd::Guid& miniportClassId, MiniportCreateFunction create, std::uint32_t,
    void* deviceContext, const EndpointDescriptor* endpoint, pd::ResourceList* resources,
    const pd::Guid& portIid, pd::IUnknownLike** portInterface, pd::IUnknownLike** portUnknown,
    pd::IUnknownLike** miniportUnknown) {
    std::string symbolicLink;
    pd::NtStatus status = pd::ioRegisterDeviceInterface(physicalDeviceObject_, pd::kKsCategoryAudio,
                                                        name, &symbolicLink);
    if (!pd::ntSuccess(status)) {
        return status;
    }
    pd::IPort* port = nullptr;
    status = pd::pcNewPort(&port, portClassId);
    if (!pd::ntSuccess(status)) {
        return status;
    }
    pd::IUnknownLike* miniport = nullptr;
    // An endpoint that brings its own factory gets the adapter, the device context and its
    // descriptor passed in; without one, the port class library makes the miniport from the class
    // id.
    if (create != nullptr) {
        status = create(&miniport, miniportClassId, nullptr, kPoolFlagsNonPagedNx, this,
                        deviceContext, endpoint);
    } else {
        status = pd::pcNewMiniport(&miniport, miniportClassId);
    }
    if (pd::ntSuccess(status)) {
        // The cast picks one IUnknown base, and it is the same one that
        // nonDelegatingQueryInterface() answers with. The port must be bound to its miniport
        // before it is registered below.
        status =
            port->init(deviceObject_, irp, miniport, static_cast<IAudioAdapter*>(this), resources);
    }
    if (pd::ntSuccess(status)) {
        status = pd::pcRegisterSubdevice(deviceObject_, name, port);
    }
    // The three result pointers are optional. Each comes from a query, so it carries a reference
    // of its own that the caller must release.
    if (pd::ntSuccess(status) && portUnknown != nullptr) {
        void* result = nullptr;
        status = port->queryInterface(pd::kIidUnknown, &result);
        *portUnknown = static_cast<pd::IUnknownLike*>(result);
    }
    if (pd::ntSuccess(status) && portInterface != nullptr) {
        void* result = nullptr;
        status = port->queryInterface(portIid, &result);
        *portInterface = static_cast<pd::IUnknownLike*>(result);
    }
    if (pd::ntSuccess(status) && miniportUnknown != nullptr) {
        void* result = nullptr;
        status = miniport->queryInterface(pd::kIidUnknown, &result);
        *miniportUnknown = static_cast<pd::IUnknownLike*>(result);
    }
    // Only the local references end here; the pointers handed out above keep theirs.
    pd::releaseAndClear(port);
    pd::releaseAndClear(miniport);
    return status;
}

// A null port counts as success, so there is nothing for the caller to check first. The port
// itself is asked for the interface that undoes its registration, and the reference to that
// interface is dropped after use.
pd::NtStatus AudioAdapter::unregisterSubdevice(pd::IUnknownLike* port) {
    if (port == nullptr) {
        return pd::kStatusSuccess;
    }
    pd::IUnregisterSubdevice* unregister = nullptr;
    pd::NtStatus status = pd::queryAs(port, &unregister);
    if (pd::ntSuccess(status)) {
        status = unregister->unregisterSubdevice(deviceObject_, port);
        unregister->release();
    }
    return status;
}

pd::NtStatus AudioAdapter::connectTopologies(pd::IUnknownLike* topologyPort,
                                             pd::IUnknownLike* wavePort,
                                             const PhysicalConnection* connections,
                                             std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const PhysicalConnection& c = connections[i];
        // Data flows from the first port to the second. With topologyPin 1 and wavePin 2,
        // direction 0 registers topology pin 1 to wave pin 2, and a nonzero direction registers
        // wave pin 2 to topology pin 1.
        const pd::NtStatus status =
            c.direction == 0 ? pd::pcRegisterPhysicalConnection(deviceObject_, topologyPort,
                                                                c.topologyPin, wavePort, c.wavePin)
                             : pd::pcRegisterPhysicalConnection(deviceObject_, wavePort, c.wavePin,
                                                                topologyPort, c.topologyPin);
        if (!pd::ntSuccess(status)) {
            // The rollback goes over the full list, including connections not yet made. Its result
            // is ignored so that the caller sees the status that caused it.
            disconnectTopologies(topologyPort, wavePort, connections, count);
            return status;
        }
    }
    return pd::kStatusSuccess;
}

pd::NtStatus AudioAdapter::disconnectTopologies(pd::IUnknownLike* topologyPort,
                                                pd::IUnknownLike* wavePort,
                                                const PhysicalConnection* connections,
                                                std::uint32_t count) {
    pd::IUnregisterPhysicalConnection* unregister = nullptr;
    pd::NtStatus status = pd::queryAs(topologyPort, &unregister);
    if (!pd::ntSuccess(status)) {
        return status;
    }
    status = pd::kStatusSuccess;
    // A failure does not stop the loop, so the remaining connections are still removed. The last
    // failing status is the one reported.
    for (std::uint32_t i = 0; i < count; ++i) {
        const PhysicalConnection& c = connections[i];
        // The order of ports and pins must mirror connectTopologies(), since a connection is
        // identified by its source and its target.
        const pd::NtStatus result =
            c.direction == 0 ? unregister->unregisterPhysicalConnection(
                                   deviceObject_, topologyPort, c.topologyPin, wavePort, c.wavePin)
                             : unregister->unregisterPhysicalConnection(
                                   deviceObject_, wavePort, c.wavePin, topologyPort, c.topologyPin);
        if (!pd::ntSuccess(result)) {
            status = result;
        }
    }
    unregister->release();
    return status;
}

// Reuses a cached subdevice where there is one and installs it otherwise, topology first and wave
// second, then connects the two. The endpoint is read without a null check, so it must be given;
// the four output pointers are optional.
pd::NtStatus AudioAdapter::installEndpoint(pd::Irp* irp, const EndpointDescriptor* endpoint,
                                           void* deviceContext, pd::IUnknownLike** topologyPortOut,
                                           pd::IUnknownLike** wavePortOut,
                                           pd::IUnknownLike** topologyMiniportOut,
                                           pd::IUnknownLike** waveMiniportOut) {
    // Clearing the outputs first means that a caller sees null after a failure, not an old
    // pointer.
    for (pd::IUnknownLike** out :
         {topologyPortOut, wavePortOut, topologyMiniportOut, waveMiniportOut}) {
        if (out != nullptr) {
            *out = nullptr;
        }
    }
    pd::IUnknownLike* topologyPort = nullptr;
    pd::IUnknownLike* topologyMiniport = nullptr;
    pd::IUnknownLike* wavePort = nullptr;
    pd::IUnknownLike* waveMiniport = nullptr;
    // These flags record what this call installed itself, as opposed to what it found in the
    // cache. Only the former may be undone on failure.
    bool installedTopology = false;
    bool installedWave = false;

    pd::NtStatus status =
        findCachedSubdevice(endpoint->topologyName, &topologyPort, &topologyMiniport);
    // A cache hit is usable only with both port and miniport. After a partial hit the references
    // already taken are released before the pointers are filled again.
    if (!pd::ntSuccess(status) || topologyPort == nullptr || topologyMiniport == nullptr) {
        pd::releaseAndClear(topologyPort);
        pd::releaseAndClear(topologyMiniport);
        status = installSubdevice(
            irp, endpoint->topologyName, endpoint->topologyTemplateName, pd::kClsidPortTopology,
            pd::kClsidPortTopology, endpoint->topologyMiniportCreate,
            endpoint->topologyInterfacePropertyCount, deviceContext, endpoint, nullptr,
            pd::IPortTopology::kIid, nullptr, &topologyPort, &topologyMiniport);
        if (pd::ntSuccess(status)) {
            // Set before caching, so that a subdevice that is registered but could not be cached
            // is still unregistered below.
            installedTopology = true;
            status = cacheSubdevice(endpoint->topologyName, topologyPort, topologyMiniport);
        }
    }
    if (pd::ntSuccess(status)) {
        status = findCachedSubdevice(endpoint->waveName, &wavePort, &waveMiniport);
        if (!pd::ntSuccess(status) || wavePort == nullptr || waveMiniport == nullptr) {
            pd::releaseAndClear(wavePort);
            pd::releaseAndClear(waveMiniport);
            status = installSubdevice(
                irp, endpoint->waveName, endpoint->waveTemplateName, pd::kClsidPortWaveRT,
                pd::kClsidPortWaveRT, endpoint->waveMiniportCreate,
                endpoint->waveInterfacePropertyCount, deviceContext, endpoint, nullptr,
                pd::IPortWaveRT::kIid, nullptr, &wavePort, &waveMiniport);
            if (pd::ntSuccess(status)) {
                installedWave = true;
                status = cacheSubdevice(endpoint->waveName, wavePort, waveMiniport);
            }
        }
    }
    if (pd::ntSuccess(status) && topologyPort != nullptr && wavePort != nullptr) {
        status = connectTopologies(topologyPort, wavePort, endpoint->physicalConnections,
                                   endpoint->physicalConnectionCount);
    }
    // If the topology came from the cache and the wave install fails at its caching step, only the
    // wave is unregistered and the topology stays for its other users. Pin connections need no
    // work here because connectTopologies() undoes its own.
    if (!pd::ntSuccess(status)) {
        if (installedTopology) {
            unregisterSubdevice(topologyPort);
            removeCachedSubdevice(endpoint->topologyName);
        }
        if (installedWave) {
            unregisterSubdevice(wavePort);
            removeCachedSubdevice(endpoint->waveName);
        }
    } else {
        // Each pointer handed out gets an extra reference, because the local ones are released
        // below on success and failure alike.
        auto handOut = [](pd::IUnknownLike* object, pd::IUnknownLike** out) {
            if (out != nullptr && object != nullptr) {
                object->addRef();
                *out = object;
            }
        };
        handOut(topologyPort, topologyPortOut);
        handOut(wavePort, wavePortOut);
        handOut(topologyMiniport, topologyMiniportOut);
        handOut(waveMiniport, waveMiniportOut);
    }
    pd::releaseAndClear(topologyPort);
    pd::releaseAndClear(topologyMiniport);
    pd::releaseAndClear(wavePort);
    pd::releaseAndClear(waveMiniport);
    return status;
}

pd::NtStatus AudioAdapter::cacheSubdevice(const char* name, pd::IUnknownLike* port,
                                          pd::IUnknownLike* miniport) {
    auto* entry = static_cast<SubdeviceCacheEntry*>(
        pd::allocatePool(pd::PoolType::NonPagedNx, sizeof(SubdeviceCacheEntry), kTagAdapter));
    if (entry == nullptr) {
        return pd::kStatusInsufficientResources;
    }
    const std::size_t length = std::strlen(name);
    // The name array has 260 bytes, so 259 characters plus the terminator just fit. A name of 260
    // characters is refused, and the entry is freed before it owns a reference.
    if (length > kMaxSubdeviceNameChars) {
        pd::freePool(entry, kTagAdapter);
        return pd::kStatusBufferOverflow;
    }
    std::memcpy(entry->name, name, length + 1);
    entry->port = port;
    entry->miniport = miniport;
    // The entry takes its own references, independent of the caller's, and they last until the
    // entry is removed or the cache is cleared.
    if (port != nullptr) {
        port->addRef();
    }
    if (miniport != nullptr) {
        miniport->addRef();
        // The status is not checked, so a miniport that does not offer the power interface is
        // cached all the same.
        pd::queryAs(miniport, &entry->powerInterface);
    }
    // Walking the links instead of the entries treats an empty list like a full one: tail ends at
    // the null link to fill. Appending keeps the list in install order, which is also the order of
    // power calls.
    SubdeviceCacheEntry** tail = &subdevices_;
    while (*tail != nullptr) {
        tail = &(*tail)->next;
    }
    *tail = entry;
    return pd::kStatusSuccess;
}

// Returned pointers carry a new reference that the caller must release. On a miss the outputs are
// not touched, so the caller has to set them to null beforehand, as installEndpoint() does. Names
// are compared with case, and the first match wins.
pd::NtStatus AudioAdapter::findCachedSubdevice(const char* name, pd::IUnknownLike** port,
                                               pd::IUnknownLike** miniport) {
    for (SubdeviceCacheEntry* entry = subdevices_; entry != nullptr; entry = entry->next) {
        if (std::strcmp(entry->name, name) == 0) {
            if (port != nullptr) {
                *port = entry->port;
                if (entry->port != nullptr) {
                    entry->port->addRef();
                }
            }
            if (miniport != nullptr) {
                *miniport = entry->miniport;
                if (entry->miniport != nullptr) {
                    entry->miniport->addRef();
                }
            }
            return pd::kStatusSuccess;
        }
    }
    return pd::kStatusObjectNameNotFound;
}

pd::NtStatus AudioAdapter::removeCachedSubdevice(const char* name) {
    // link points at the pointer that leads to the entry, either the list head or the next field
    // before it, so the first entry needs no special case.
    for (SubdeviceCacheEntry** link = &subdevices_; *link != nullptr; link = &(*link)->next) {
        SubdeviceCacheEntry* entry = *link;
        if (std::strcmp(entry->name, name) == 0) {
            *link = entry->next;
            // The entry has already left the list, so a walk cannot meet it while its references
            // are being dropped.
            pd::releaseAndClear(entry->port);
            pd::releaseAndClear(entry->miniport);
            pd::releaseAndClear(entry->powerInterface);
            std::memset(entry->name, 0, sizeof entry->name);
            pd::freePool(entry, kTagAdapter);
            return pd::kStatusSuccess;
        }
    }
    return pd::kStatusObjectNameNotFound;
}

// Drops the cache's references but does not unregister the ports; that is a separate call to
// unregisterSubdevice().
void AudioAdapter::clearSubdeviceCache() {
    while (subdevices_ != nullptr) {
        SubdeviceCacheEntry* entry = subdevices_;
        subdevices_ = entry->next;
        pd::releaseAndClear(entry->port);
        pd::releaseAndClear(entry->miniport);
        pd::releaseAndClear(entry->powerInterface);
        std::memset(entry->name, 0, sizeof entry->name);
        pd::freePool(entry, kTagAdapter);
    }
}

// The new state is passed on to the miniports whatever its value, but recorded only within D0 to
// D3. A value of 0 or 5 thus reaches them and leaves powerState() unchanged.
void AudioAdapter::powerChangeState(std::uint32_t newState) {
    for (SubdeviceCacheEntry* entry = subdevices_; entry != nullptr; entry = entry->next) {
        if (entry->powerInterface != nullptr) {
            entry->powerInterface->powerChangeState(newState);
        }
    }
    if (newState != powerState_ && newState >= kPowerD0 && newState <= kPowerD3) {
        powerState_ = newState;
    }
}

// The first miniport that refuses ends the walk, and its status becomes the answer. An empty cache
// agrees to each change. Nothing is recorded here; powerChangeState() does that.
pd::NtStatus AudioAdapter::queryPowerChangeState(std::uint32_t newState) {
    pd::NtStatus status = pd::kStatusSuccess;
    for (SubdeviceCacheEntry* entry = subdevices_; entry != nullptr && pd::ntSuccess(status);
         entry = entry->next) {
        if (entry->powerInterface != nullptr) {
            status = entry->powerInterface->queryPowerChangeState(newState);
        }
    }
    return status;
}

// Accepts the query and leaves the capabilities as the caller passed them in.
pd::NtStatus AudioAdapter::queryDeviceCapabilities(void*) {
    return pd::kStatusSuccess;
}

}  // namespace audiodriver
