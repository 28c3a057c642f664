/*
 * Answers the topology side of the speaker and microphone endpoints: it hands out the filter
 * descriptor and serves the volume, mute, jack and microphone properties. A create function builds
 * the miniport, and init must then succeed before node properties work, because init obtains the
 * adapter that holds the volume and mute values. The property handlers are free functions: the
 * node handler finds its miniport through the request's major target, while the filter handlers
 * need only the request and the constant tables here. Basic support requests are answered ahead of
 * the get and set paths.
 */
#include "audiodriver/EndpointTopologyMiniport.h"

#include <cstring>

#include "audiodriver/DriverTags.h"
#include "audiodriver/PropertyHelpers.h"

namespace audiodriver {

namespace {

constexpr std::uint32_t kPropVolumeLevel = 4;
constexpr std::uint32_t kPropMute = 13;
constexpr std::uint32_t kPropMicArrayGeometry = 51;
constexpr std::uint32_t kPropMicSnr = 59;
constexpr std::uint32_t kPropMicSensitivity2 = 60;
// The two jack ids are small numbers that mean something only within the jack property set, so the
// filter handlers compare the set together with the id.
constexpr std::uint32_t kPropJackDescription = 1;
constexpr std::uint32_t kPropJackDescription2 = 2;
constexpr std::uint32_t kVtI4 = 3;
constexpr std::uint32_t kVtBool = 11;
constexpr std::uint32_t kMembersSteppedRanges = 2;
constexpr std::uint32_t kMemberFlagBasicSupportMultichannel = 2;

// answerJack copies these tables into the reply byte for byte, so the field order and widths are
// part of what the client sees.
constexpr pd::KsJackDescription kSpeakerJack{3, 0x00B3C98C, 0, 2, 0, 1, 1};
constexpr pd::KsJackDescription kMicJack{0, 0, 0, 2, 0, 1, 1};

// The 2 before the nested list is the number of coordinate entries that follow, so the two must
// change together. The structure is returned whole, and its sizeof is the size reported to the
// client.
constexpr pd::KsAudioMicArrayGeometry kMicGeometry{
    0x0100, 0, -7854, 7854, 0, 0, 100, 8000, 2, {{2, 0, 100, 0, 0, 0}, {2, 0, -100, 0, 0, 0}}};

// The cast yields null when the target is missing or is some other kind of miniport, which the
// caller has to test before use.
EndpointTopologyMiniport* miniportOf(const pd::PropertyRequest& request) {
    return dynamic_cast<EndpointTopologyMiniport*>(request.majorTarget);
}

// Both public create functions end here and differ only in the pool tag. The out pointer is
// cleared first, so a failed allocation leaves the caller with null rather than an old value.
pd::NtStatus createTopology(pd::IUnknownLike** out, std::uint32_t poolFlags, std::uint32_t tag,
                            const EndpointDescriptor* endpoint) {
    *out = nullptr;
    auto* miniport = pd::newPoolObject<EndpointTopologyMiniport>(pd::poolTypeFromFlags(poolFlags),
                                                                 tag, endpoint);
    if (miniport == nullptr) {
        return pd::kStatusInsufficientResources;
    }
    // This reference goes out with the pointer, and the caller must release it.
    miniport->nonDelegatingAddRef();
    *out = static_cast<pd::IMiniportTopology*>(miniport);
    return pd::kStatusSuccess;
}

// Rounds a requested volume to the node's 0.5 dB grid within -96..0 dB.
std::int32_t roundVolume(std::int32_t v) {
    // Clamping comes before rounding, so the division below sees only values from -96 dB to 0 and
    // both ends of the range map to themselves.
    if (v > 0) {
        return 0;
    }
    if (v < kVolumeMinimum) {
        return kVolumeMinimum;
    }
    // Adding half a step before the division rounds to the nearest step, with ties going down. In
    // 16.16 dB, -0x5000 gives 0x9000 / 0x8000 = 1 step, so -0x8000 (-0.5 dB); -0x3FFF gives 0x7FFF
    // / 0x8000 = 0 steps, so 0 dB.
    const std::int64_t steps = (std::int64_t{0x4000} - v) / kVolumeStep;  // floor: numerator > 0
    return static_cast<std::int32_t>(-steps * kVolumeStep);
}

// Gives as much as the buffer can hold: the access flags alone, the description without its
// members, or the description with one range per channel. Only a null buffer or one under four
// bytes is refused.
pd::NtStatus nodeBasicSupport(pd::PropertyRequest& request, const EndpointTopologyMiniport& self,
                              bool volume) {
    const std::uint32_t channels = self.channelCount();
    // The ranges start at byte 56, after the description and the members header, and take 16 bytes
    // each. Two channels therefore need 56 + 32 = 88 bytes.
    const std::uint32_t fullSize = 56 + 16 * channels;
    if (request.value == nullptr || request.valueSize < sizeof(std::uint32_t)) {
        request.valueSize = 0;
        return pd::kStatusBufferTooSmall;
    }
    const std::uint32_t access =
        pd::kKsPropertyTypeGet | pd::kKsPropertyTypeSet | pd::kKsPropertyTypeBasicSupport;
    if (request.valueSize < sizeof(pd::KsPropertyDescription)) {
        std::memcpy(request.value, &access, sizeof access);
        request.valueSize = sizeof access;
        return pd::kStatusSuccess;
    }
    pd::KsPropertyDescription description{};
    description.accessFlags = access;
    // The full size is stored even when only the description fits, so a client can read it and ask
    // again with a buffer that is large enough.
    description.descriptionSize = fullSize;
    description.propTypeSet.set = pd::kKsPropTypeSetIdGeneral;
    description.propTypeSet.id = volume ? kVtI4 : kVtBool;
    description.membersListCount = 1;
    auto* bytes = static_cast<unsigned char*>(request.value);
    std::memcpy(bytes, &description, sizeof description);
    if (request.valueSize < fullSize) {
        request.valueSize = sizeof description;
        return pd::kStatusSuccess;
    }
    pd::KsPropertyMembersHeader members{kMembersSteppedRanges, 16, channels,
                                        kMemberFlagBasicSupportMultichannel};
    std::memcpy(bytes + sizeof description, &members, sizeof members);
    for (std::uint32_t c = 0; c < channels; ++c) {
        // Each channel gets the same range: volume runs from -96 dB to 0 in steps of 0x8000, mute
        // from 0 to 1 in steps of 1. The volume step and minimum are the constants roundVolume
        // uses, so the advertised range matches what a set accepts.
        const pd::KsPropertySteppingLong range =
            volume ? pd::KsPropertySteppingLong{static_cast<std::uint32_t>(kVolumeStep), 0,
                                                kVolumeMinimum, 0}
                   : pd::KsPropertySteppingLong{1, 0, 0, 1};
        std::memcpy(bytes + 56 + 16 * c, &range, sizeof range);
    }
    request.valueSize = fullSize;
    return pd::kStatusSuccess;
}

// Jack description (1) and jack description 2 (2) of `jack`'s pin.
pd::NtStatus answerJack(pd::PropertyRequest& request, const pd::KsJackDescription& jack) {
    const bool second = request.id == kPropJackDescription2;
    if ((request.verb & pd::kKsPropertyTypeBasicSupport) != 0) {
        return answerPropertyDescription(request, 0x201, 0);
    }
    // Both sizes include the 8-byte item header: 8 + 28 for the first description and 8 + 8 for
    // the second.
    const std::uint32_t size = second ? 16 : 36;
    // A zero size is a question about the size, answered with the byte count and an overflow
    // status. It is tested before the verb and the pointer, so such a query needs no buffer.
    if (request.valueSize == 0) {
        request.valueSize = size;
        return pd::kStatusBufferOverflow;
    }
    if (request.valueSize < size) {
        return pd::kStatusBufferTooSmall;
    }
    if ((request.verb & pd::kKsPropertyTypeGet) == 0 || request.value == nullptr) {
        return pd::kStatusInvalidDeviceRequest;
    }
    auto* bytes = static_cast<unsigned char*>(request.value);
    // The header states the total size, itself included, and a count of one because each pin here
    // describes a single jack.
    const pd::KsMultipleItem header{size, 1};
    std::memcpy(bytes, &header, sizeof header);
    if (second) {
        const pd::KsJackDescription2 description{0, 0};
        std::memcpy(bytes + sizeof header, &description, sizeof description);
    } else {
        std::memcpy(bytes + sizeof header, &jack, sizeof jack);
    }
    return pd::kStatusSuccess;
}

// Reads the pin number from the start of the instance data, and leaves the output untouched when
// the data is absent or shorter than four bytes. The copy also avoids any demand on alignment.
bool readPin(const pd::PropertyRequest& request, std::uint32_t* pin) {
    if (request.instanceSize < sizeof(std::uint32_t) || request.instance == nullptr) {
        return false;
    }
    std::memcpy(pin, request.instance, sizeof *pin);
    return true;
}

}  // namespace

EndpointTopologyMiniport::~EndpointTopologyMiniport() {
    pd::releaseAndClear(adapter_);
    pd::releaseAndClear(portEvents_);
}

pd::NtStatus EndpointTopologyMiniport::nonDelegatingQueryInterface(const pd::Guid& iid,
                                                                   void** out) {
    // The unknown, miniport and topology ids all resolve to the same base pointer, which keeps the
    // object's COM identity the same whichever of them is asked for.
    if (iid == pd::kIidUnknown || iid == pd::IMiniport::kIid ||
        iid == pd::IMiniportTopology::kIid) {
        return answer(static_cast<pd::IMiniportTopology*>(this), out);
    }
    return miss(out);
}

pd::NtStatus EndpointTopologyMiniport::getDescription(const pd::FilterDescriptor** description) {
    *description = filter_;
    return pd::kStatusSuccess;
}

// In PortCls this status tells the port driver to run its own default intersection.
pd::NtStatus EndpointTopologyMiniport::dataRangeIntersection(std::uint32_t, const pd::KsDataRange*,
                                                             const pd::KsDataRange*, std::uint32_t,
                                                             void*, std::uint32_t*) {
    return pd::kStatusNotImplemented;
}

// Takes one reference on the adapter and one on the port's event interface, or neither: if the
// second query fails, the first reference is given back too. The mixer controls are reset only
// once both are held.
pd::NtStatus EndpointTopologyMiniport::init(pd::IUnknownLike* adapter, pd::ResourceList*,
                                            pd::IPortTopology* port) {
    pd::NtStatus status = pd::queryAs(adapter, &adapter_);
    if (pd::ntSuccess(status)) {
        status = pd::queryAs(static_cast<pd::IUnknownLike*>(port), &portEvents_);
    }
    if (!pd::ntSuccess(status)) {
        pd::releaseAndClear(adapter_);
        pd::releaseAndClear(portEvents_);
        return status;
    }
    adapter_->resetMixerControls();
    return status;
}

pd::NtStatus createSpeakerTopologyMiniport(pd::IUnknownLike** out, const pd::Guid&,
                                           pd::IUnknownLike*, std::uint32_t poolFlags,
                                           IAudioAdapter*, void*,
                                           const EndpointDescriptor* endpoint) {
    // The adapter argument of the create functions is ignored, since init later obtains the
    // adapter by query.
    return createTopology(out, poolFlags, kTagWave, endpoint);
}

pd::NtStatus createMicTopologyMiniport(pd::IUnknownLike** out, const pd::Guid&, pd::IUnknownLike*,
                                       std::uint32_t poolFlags, IAudioAdapter*, void*,
                                       const EndpointDescriptor* endpoint) {
    return createTopology(out, poolFlags, kTagMicTopology, endpoint);
}

// Serves volume and mute for a node. A null adapter, as before a successful init, makes the
// request fail here instead of in the mixer calls below.
pd::NtStatus topologyNodeProperty(pd::PropertyRequest& request) {
    EndpointTopologyMiniport* self = miniportOf(request);
    if (self == nullptr || self->adapter() == nullptr) {
        return pd::kStatusInvalidDeviceRequest;
    }
    const bool volume = request.id == kPropVolumeLevel;
    if (!volume && request.id != kPropMute) {
        return pd::kStatusInvalidDeviceRequest;
    }
    if ((request.verb & pd::kKsPropertyTypeBasicSupport) != 0) {
        return nodeBasicSupport(request, *self, volume);
    }
    // The four-byte copies from the instance and value buffers below depend on this check having
    // passed.
    if (pd::NtStatus status = checkPropertyValue(request, 4, 4); status != pd::kStatusSuccess) {
        return status;
    }
    std::uint32_t channel = 0;
    std::memcpy(&channel, request.instance, sizeof channel);
    if (channel >= self->channelCount() && channel != kAllChannels) {
        return pd::kStatusInvalidParameter;
    }
    IAudioAdapter* adapter = self->adapter();
    if ((request.verb & pd::kKsPropertyTypeGet) != 0) {
        const std::int32_t value = volume ? adapter->getMixerVolume(request.node, channel)
                                          : adapter->getMixerMute(request.node, channel);
        std::memcpy(request.value, &value, sizeof value);
        request.valueSize = sizeof value;
        return pd::kStatusSuccess;
    }
    if ((request.verb & pd::kKsPropertyTypeSet) != 0) {
        std::int32_t requested = 0;
        std::memcpy(&requested, request.value, sizeof requested);
        // Volume is stored on the half-decibel grid, and any nonzero mute request is stored as 1,
        // so later gets return the adjusted value, not the raw request.
        const std::int32_t value = volume ? roundVolume(requested) : (requested != 0 ? 1 : 0);
        const std::uint32_t first = channel == kAllChannels ? 0 : channel;
        // The range is half open: channel 1 gives 1 to 2, while kAllChannels on a two-channel
        // endpoint gives 0 to 2 and writes both.
        const std::uint32_t last = channel == kAllChannels ? self->channelCount() : channel + 1;
        for (std::uint32_t c = first; c < last; ++c) {
            if (volume) {
                adapter->setMixerVolume(request.node, c, value);
            } else {
                adapter->setMixerMute(request.node, c, value);
            }
        }
        return pd::kStatusSuccess;
    }
    return pd::kStatusInvalidDeviceRequest;
}

pd::NtStatus speakerTopologyFilterProperty(pd::PropertyRequest& request) {
    if (!(request.set == pd::kKsPropSetIdJack) ||
        (request.id != kPropJackDescription && request.id != kPropJackDescription2)) {
        return pd::kStatusInvalidDeviceRequest;
    }
    std::uint32_t pin = 0;
    if (!readPin(request, &pin) || pin != 1) {  // only the speaker output has a jack
        return pd::kStatusInvalidDeviceRequest;
    }
    return answerJack(request, kSpeakerJack);
}

pd::NtStatus micTopologyFilterProperty(pd::PropertyRequest& request) {
    const bool jack = request.set == pd::kKsPropSetIdJack &&
                      (request.id == kPropJackDescription || request.id == kPropJackDescription2);
    const bool audio = request.set == pd::kKsPropSetIdAudio &&
                       (request.id == kPropMicArrayGeometry || request.id == kPropMicSnr ||
                        request.id == kPropMicSensitivity2);
    if (!jack && !audio) {
        return pd::kStatusInvalidDeviceRequest;
    }
    std::uint32_t pin = 0;
    // The microphone's jack and array properties belong to pin 0, whereas the speaker's jack is on
    // pin 1.
    if (!readPin(request, &pin) || pin != 0) {
        return pd::kStatusInvalidDeviceRequest;
    }
    if (jack) {
        return answerJack(request, kMicJack);
    }
    if ((request.verb & pd::kKsPropertyTypeBasicSupport) != 0) {
        return answerPropertyDescription(request, 0x201, 0);
    }
    if (request.id == kPropMicArrayGeometry) {
        if (request.valueSize == 0) {
            request.valueSize = sizeof kMicGeometry;
            return pd::kStatusBufferOverflow;
        }
        if (request.valueSize < sizeof kMicGeometry) {
            return pd::kStatusBufferTooSmall;
        }
        if ((request.verb & pd::kKsPropertyTypeGet) == 0 || request.value == nullptr) {
            return pd::kStatusInvalidDeviceRequest;
        }
        std::memcpy(request.value, &kMicGeometry, sizeof kMicGeometry);
        return pd::kStatusSuccess;
    }
    // The caller's size is kept and put back after the copy, so a successful get reports the size
    // that was passed in.
    const std::uint32_t givenSize = request.valueSize;
    if (pd::NtStatus status = checkPropertyValue(request, 4, 0); status != pd::kStatusSuccess) {
        return status;
    }
    if ((request.verb & pd::kKsPropertyTypeGet) == 0) {
        return pd::kStatusInvalidDeviceRequest;
    }
    const std::int32_t value = request.id == kPropMicSnr ? kMicSignalToNoiseRatio : kMicSensitivity;
    std::memcpy(request.value, &value, sizeof value);
    request.valueSize = givenSize;
    return pd::kStatusSuccess;
}

}  // namespace audiodriver
