#pragma once

#include <cstdint>

#include "platform/portdriver/FilterDescriptor.h"
#include "platform/portdriver/KsTypes.h"
#include "platform/portdriver/PortInterfaces.h"

// The static description of the driver's two endpoints: each is a topology
// filter joined to a WaveRT filter by physical connections, with the format
// and signal-processing-mode lists of its wave pins.
namespace audiodriver {

namespace pd = platform::portdriver;

class IAudioAdapter;

enum class EndpointDeviceType : std::uint32_t {
    Speaker = 0,
    MicrophoneArray = 1,
};

enum class PinKind : std::uint32_t {
    None = 0,
    Bridge = 1,
    SystemRender = 2,
    SystemCapture = 3,
};

struct ModeEntry {
    pd::Guid mode;
    const pd::KsDataFormatWaveFormatExtensible* defaultFormat;
};

struct EndpointPinFormats {
    PinKind pinKind;
    const pd::KsDataFormatWaveFormatExtensible* formats;
    std::uint32_t formatCount;
    const ModeEntry* modes;
    std::uint32_t modeCount;
};

struct PhysicalConnection {
    std::uint32_t topologyPin;
    std::uint32_t wavePin;
    std::uint32_t direction;  // 0: topology pin -> wave pin; 1: wave pin -> topology pin
};

struct EndpointDescriptor;

using MiniportCreateFunction = pd::NtStatus (*)(pd::IUnknownLike** out, const pd::Guid& classId,
                                                pd::IUnknownLike* outer, std::uint32_t poolFlags,
                                                IAudioAdapter* adapter, void* deviceContext,
                                                const EndpointDescriptor* endpoint);

struct EndpointDescriptor {
    EndpointDeviceType deviceType;
    const char* topologyName;
    const char* topologyTemplateName;  // none for both endpoints
    MiniportCreateFunction topologyMiniportCreate;
    const pd::FilterDescriptor* topologyFilter;
    std::uint32_t topologyInterfacePropertyCount;
    const char* waveName;
    const char* waveTemplateName;
    MiniportCreateFunction waveMiniportCreate;
    const pd::FilterDescriptor* waveFilter;
    std::uint32_t waveInterfacePropertyCount;
    std::uint16_t deviceMaxChannels;
    const EndpointPinFormats* pinFormats;
    std::uint32_t pinFormatCount;
    const PhysicalConnection* physicalConnections;
    std::uint32_t physicalConnectionCount;
    std::uint32_t endpointFlags;
};

// The render table (the speaker) and the capture table (the microphone).
const EndpointDescriptor& speakerEndpoint();
const EndpointDescriptor& microphoneEndpoint();

}  // namespace audiodriver
