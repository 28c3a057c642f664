// The static tables of the driver: formats and modes of the wave pins, data
// ranges, the four filter descriptors and the two endpoint descriptors.
#include "audiodriver/EndpointDescriptor.h"
#include "audiodriver/EndpointTopologyMiniport.h"
#include "audiodriver/EndpointWaveMiniport.h"

namespace audiodriver {

namespace {

using pd::guid;

constexpr pd::Guid kKsNodeTypeMicrophoneArray = guid("DFF21BE5-F70F-11D0-B917-00A0C9223196");
constexpr pd::Guid kMicArrayPinName = guid("6AE81FF4-203E-4FE1-88AA-F2D57775CD4A");
constexpr pd::Guid kKsNodeTypeSpeaker = guid("DFF21CE1-F70F-11D0-B917-00A0C9223196");
constexpr pd::Guid kKsNodeTypeVolume = guid("3A5ACC00-C557-11D0-8A2B-00A0C9255AC1");
constexpr pd::Guid kKsNodeTypeMute = guid("02B223C0-C557-11D0-8A2B-00A0C9255AC1");
constexpr pd::Guid kKsNodeTypeAdc = guid("4D837FE0-C555-11D0-8A2B-00A0C9255AC1");
// The two endpoints have their own names for volume and mute, while the node types above are
// shared.
constexpr pd::Guid kSpeakerVolumeName = guid("185FEDE3-9905-11D1-95A9-00C04FB925D3");
constexpr pd::Guid kSpeakerMuteName = guid("185FEDE4-9905-11D1-95A9-00C04FB925D3");
constexpr pd::Guid kMicVolumeName = guid("185FEDED-9905-11D1-95A9-00C04FB925D3");
constexpr pd::Guid kMicMuteName = guid("185FEDEE-9905-11D1-95A9-00C04FB925D3");
constexpr pd::Guid kCapturePinName = guid("185FEDFA-9905-11D1-95A9-00C04FB925D3");

// Each mask includes basic support, so a client can ask what a property allows even where it can
// only be read or only be set.
constexpr std::uint32_t kGetBasic = pd::kKsPropertyTypeGet | pd::kKsPropertyTypeBasicSupport;
constexpr std::uint32_t kSetBasic = pd::kKsPropertyTypeSet | pd::kKsPropertyTypeBasicSupport;
constexpr std::uint32_t kAll =
    pd::kKsPropertyTypeGet | pd::kKsPropertyTypeSet | pd::kKsPropertyTypeBasicSupport;

// Builds a two-channel format in which the sample fills its whole container, so bits also serves
// as the valid bit count. For 48000 Hz and 24 bits, blockAlign is 2 x 24 / 8 = 6 and the byte rate
// is 288000. The 22 is the size of the extension after the basic wave format, and the 3 is the
// front left and front right speaker mask. The subtype appears in both the outer header and the
// extension, and the two must agree.
constexpr pd::KsDataFormatWaveFormatExtensible makeFormat(std::uint32_t rate, std::uint16_t bits,
                                                          bool isFloat = false) {
    const pd::Guid sub = isFloat ? pd::kKsDataFormatSubtypeIeeeFloat : pd::kKsDataFormatSubtypePcm;
    const auto blockAlign = static_cast<std::uint16_t>(2 * bits / 8);
    return {{104, 0, 0, 0, pd::kKsDataFormatTypeAudio, sub, pd::kKsDataFormatSpecifierWaveFormatEx},
            {{pd::kWaveFormatExtensible, 2, rate, rate * blockAlign, blockAlign, bits, 22},
             bits,
             3,
             sub}};
}

// The mode table points into this array, and kSpeakerPinFormats repeats its length as a literal
// 24, so adding or removing an entry means changing both counts there.
constexpr pd::KsDataFormatWaveFormatExtensible kSpeakerFormats[] = {
    makeFormat(48000, 16),  makeFormat(48000, 24),  makeFormat(8000, 8),    makeFormat(11025, 8),
    makeFormat(11025, 16),  makeFormat(16000, 16),  makeFormat(22050, 16),  makeFormat(32000, 16),
    makeFormat(44100, 16),  makeFormat(88200, 16),  makeFormat(96000, 16),  makeFormat(176400, 16),
    makeFormat(192000, 16), makeFormat(44100, 24),  makeFormat(88200, 24),  makeFormat(96000, 24),
    makeFormat(176400, 24), makeFormat(192000, 24), makeFormat(44100, 32),  makeFormat(48000, 32),
    makeFormat(88200, 32),  makeFormat(96000, 32),  makeFormat(176400, 32), makeFormat(192000, 32),
};

// Each rate here is one that CaptureResampler can produce: 48000 passes straight through, and
// 44100, 96000 and 192000 are filtered. Any other rate would receive 48 kHz frames unconverted, so
// a new rate needs a filter path first. The last entry is the float format, which encodeSample
// writes as four bytes.
constexpr pd::KsDataFormatWaveFormatExtensible kMicFormats[] = {
    makeFormat(48000, 32), makeFormat(44100, 16),  makeFormat(48000, 16),
    makeFormat(96000, 24), makeFormat(192000, 24), makeFormat(48000, 32, true),
};

// Wraps the array in a struct because a function cannot return a bare array.
template <std::size_t N>
struct ModeTable {
    ModeEntry entries[N];
};

// Pairs every format with the same mode, giving one entry per format in the same order. The
// entries keep pointers to the formats, so the array passed in must have static storage.
template <std::size_t N>
constexpr ModeTable<N> makeModes(const pd::Guid& mode,
                                 const pd::KsDataFormatWaveFormatExtensible (&formats)[N]) {
    ModeTable<N> table{};
    for (std::size_t i = 0; i < N; ++i) {
        table.entries[i] = {mode, &formats[i]};
    }
    return table;
}

constexpr auto kSpeakerModes = makeModes(pd::kAudioSignalProcessingModeDefault, kSpeakerFormats);
constexpr auto kMicModes = makeModes(pd::kAudioSignalProcessingModeRaw, kMicFormats);

// The position in this array is the wave filter's pin number: pin 0 streams and pin 1 is the
// bridge, as in kSpeakerWavePins. Bridge pins carry no formats or modes.
constexpr EndpointPinFormats kSpeakerPinFormats[] = {
    {PinKind::SystemRender, kSpeakerFormats, 24, kSpeakerModes.entries, 24},
    {PinKind::Bridge, nullptr, 0, nullptr, 0},
};
// The order is reversed from the speaker's, because in kMicWavePins the bridge is pin 0 and the
// streaming pin is pin 1.
constexpr EndpointPinFormats kMicPinFormats[] = {
    {PinKind::Bridge, nullptr, 0, nullptr, 0},
    {PinKind::SystemCapture, kMicFormats, 6, kMicModes.entries, 6},
};

// Data ranges.
constexpr pd::KsDataRangeAudio kRenderRange{
    {88, pd::kKsDataRangeAttributes, 0, 0, pd::kKsDataFormatTypeAudio, pd::kKsDataFormatSubtypePcm,
     pd::kKsDataFormatSpecifierWaveFormatEx},
    2,
    8,
    32,
    8000,
    384000};
// Minimum and maximum are equal for both sample size and rate, so this range describes a single
// point: two channels, 32 bits, 48000 Hz. The first entry of kMicFormats has the same values.
constexpr pd::KsDataRangeAudio kCaptureRange{
    {88, pd::kKsDataRangeAttributes, 0, 0, pd::kKsDataFormatTypeAudio, pd::kKsDataFormatSubtypePcm,
     pd::kKsDataFormatSpecifierWaveFormatEx},
    2,
    32,
    32,
    48000,
    48000};

// The header and its attribute are read as one block of memory, so the attribute must directly
// follow the header.
struct ModeAttributeList {
    pd::KsMultipleItem header;
    pd::KsAttribute attribute;
};
// The header holds the size of the whole block, itself included, and the number of attributes. The
// 24 is the attribute's own size: two 32-bit fields and a 16-byte GUID.
constexpr ModeAttributeList kModeAttributeList{
    {sizeof(ModeAttributeList), 1}, {24, 0, pd::kKsAttributeIdAudioSignalProcessingMode}};

const pd::KsDataRange* const kRenderRanges[] = {&kRenderRange.dataRange};
const pd::KsDataRange* const kCaptureRanges[] = {&kCaptureRange.dataRange};
// Runs parallel to the range arrays: entry 0 belongs to range 0. A second range on a streaming pin
// would need a second entry here.
const void* const kModeAttributeLists[] = {&kModeAttributeList};
// kAnalogBridgeRange is defined further down, but only its address is used, so the order of
// initialisation does not matter.
const pd::KsDataRange* const kBridgeRanges[] = {&kAnalogBridgeRange};

// Topology filters.
const pd::PropertyItem kVolumeItems[] = {
    {pd::kKsPropSetIdAudio, 4, kAll, topologyNodeProperty},
};
const pd::PropertyItem kMuteItems[] = {
    {pd::kKsPropSetIdAudio, 13, kAll, topologyNodeProperty},
};
// Volume and mute share one handler, which has to tell them apart by the property id, 4 or 13.
// Both topology filters use these two tables.
const pd::AutomationTable kVolumeAutomation{kVolumeItems, 1};
const pd::AutomationTable kMuteAutomation{kMuteItems, 1};

const pd::PropertyItem kSpeakerTopologyItems[] = {
    {pd::kKsPropSetIdJack, 1, kGetBasic, speakerTopologyFilterProperty},
    {pd::kKsPropSetIdJack, 2, kGetBasic, speakerTopologyFilterProperty},
};
// The second value is the number of items in the array and must be kept in step with it by hand,
// as in the other automation tables.
const pd::AutomationTable kSpeakerTopologyAutomation{kSpeakerTopologyItems, 2};
const pd::PropertyItem kMicTopologyItems[] = {
    {pd::kKsPropSetIdJack, 1, kGetBasic, micTopologyFilterProperty},
    {pd::kKsPropSetIdJack, 2, kGetBasic, micTopologyFilterProperty},
    {pd::kKsPropSetIdAudio, 51, kGetBasic, micTopologyFilterProperty},
    {pd::kKsPropSetIdAudio, 59, kGetBasic, micTopologyFilterProperty},
    {pd::kKsPropSetIdAudio, 60, kGetBasic, micTopologyFilterProperty},
};
const pd::AutomationTable kMicTopologyAutomation{kMicTopologyItems, 5};

// Applies one instance limit both globally and per filter. Bridge pins pass 0, since no stream is
// opened on them, and streaming pins pass 1, which allows a single stream at a time. Fields not
// assigned here keep the defaults of PinDescriptor.
pd::PinDescriptor pin(pd::DataFlow flow, pd::Communication communication, const pd::Guid& category,
                      const pd::Guid& name, const pd::KsDataRange* const* ranges,
                      std::uint32_t rangeCount, const void* const* attributes,
                      std::uint32_t maxInstances) {
    pd::PinDescriptor descriptor;
    descriptor.maxGlobalInstances = maxInstances;
    descriptor.maxFilterInstances = maxInstances;
    descriptor.dataRanges = ranges;
    descriptor.dataRangeCount = rangeCount;
    descriptor.attributeLists = attributes;
    descriptor.dataFlow = flow;
    descriptor.communication = communication;
    descriptor.category = category;
    descriptor.name = name;
    return descriptor;
}

// Pin numbers are array positions, and the connection tables below depend on them. Pin 0 takes the
// signal from the wave filter and pin 1 is the speaker itself.
const pd::PinDescriptor kSpeakerTopologyPins[] = {
    pin(pd::DataFlow::In, pd::Communication::None, pd::kKsCategoryAudio, {}, kBridgeRanges, 1,
        nullptr, 0),
    pin(pd::DataFlow::Out, pd::Communication::None, kKsNodeTypeSpeaker, {}, kBridgeRanges, 1,
        nullptr, 0),
};
// Here pin 0 is the microphone array and pin 1 leads on to the wave filter.
const pd::PinDescriptor kMicTopologyPins[] = {
    pin(pd::DataFlow::In, pd::Communication::None, kKsNodeTypeMicrophoneArray, kMicArrayPinName,
        kBridgeRanges, 1, nullptr, 0),
    pin(pd::DataFlow::Out, pd::Communication::None, pd::kKsCategoryAudio, {}, kBridgeRanges, 1,
        nullptr, 0),
};
// Node 0 must be volume and node 1 mute in both node arrays, because the two filters share
// kTopologyConnections.
const pd::NodeDescriptor kSpeakerTopologyNodes[] = {
    {&kVolumeAutomation, kKsNodeTypeVolume, kSpeakerVolumeName},
    {&kMuteAutomation, kKsNodeTypeMute, kSpeakerMuteName},
};
const pd::NodeDescriptor kMicTopologyNodes[] = {
    {&kVolumeAutomation, kKsNodeTypeVolume, kMicVolumeName},
    {&kMuteAutomation, kKsNodeTypeMute, kMicMuteName},
};
// Each row reads from node, from pin, to node, to pin. On a node, pin 1 is the input and pin 0 the
// output; with kFilterNode the number is a pin of the filter. The signal goes from filter pin 0
// through volume and then mute to filter pin 1.
const pd::ConnectionDescriptor kTopologyConnections[] = {
    {pd::kFilterNode, 0, 0, 1},
    {0, 0, 1, 1},
    {1, 0, pd::kFilterNode, 1},
};

const pd::FilterDescriptor kSpeakerTopologyFilter{&kSpeakerTopologyAutomation,
                                                  kSpeakerTopologyPins,
                                                  2,
                                                  kSpeakerTopologyNodes,
                                                  2,
                                                  kTopologyConnections,
                                                  3,
                                                  nullptr,
                                                  0};
const pd::FilterDescriptor kMicTopologyFilter{&kMicTopologyAutomation,
                                              kMicTopologyPins,
                                              2,
                                              kMicTopologyNodes,
                                              2,
                                              kTopologyConnections,
                                              3,
                                              nullptr,
                                              0};

// Wave filters.
const pd::PropertyItem kSpeakerWaveItems[] = {
    {pd::kKsPropSetIdPin, 14, kSetBasic, waveFilterProperty},
    {pd::kKsPropSetIdPin, 15, kGetBasic, waveFilterProperty},
};
const pd::AutomationTable kSpeakerWaveAutomation{kSpeakerWaveItems, 2};
// The microphone's wave filter answers one property more than the speaker's; all of them go to the
// same handler, waveFilterProperty.
const pd::PropertyItem kMicWaveItems[] = {
    {pd::kKsPropSetIdGeneral, 0, kGetBasic, waveFilterProperty},
    {pd::kKsPropSetIdPin, 14, kSetBasic, waveFilterProperty},
    {pd::kKsPropSetIdPin, 15, kGetBasic, waveFilterProperty},
};
const pd::AutomationTable kMicWaveAutomation{kMicWaveItems, 3};

const pd::PinDescriptor kSpeakerWavePins[] = {
    pin(pd::DataFlow::In, pd::Communication::Sink, pd::kKsCategoryAudio, {}, kRenderRanges, 1,
        kModeAttributeLists, 1),
    pin(pd::DataFlow::Out, pd::Communication::None, pd::kKsCategoryAudio, {}, kBridgeRanges, 1,
        nullptr, 0),
};
// The streaming pin is a sink although its data flows out: communication says who receives the
// requests, not which way the audio moves.
const pd::PinDescriptor kMicWavePins[] = {
    pin(pd::DataFlow::In, pd::Communication::None, pd::kKsCategoryAudio, {}, kBridgeRanges, 1,
        nullptr, 0),
    pin(pd::DataFlow::Out, pd::Communication::Sink, pd::kKsCategoryAudio, kCapturePinName,
        kCaptureRanges, 1, kModeAttributeLists, 1),
};
// The converter node has no automation table, so it exposes no properties and only marks its place
// in the signal path.
const pd::NodeDescriptor kMicWaveNodes[] = {
    {nullptr, kKsNodeTypeAdc, {}},
};
// With no nodes in this filter, the streaming pin is wired straight to the bridge pin.
const pd::ConnectionDescriptor kSpeakerWaveConnections[] = {
    {pd::kFilterNode, 0, pd::kFilterNode, 1},
};
// Bridge pin 0 feeds the converter's input, pin 1, and its output, pin 0, feeds streaming pin 1.
const pd::ConnectionDescriptor kMicWaveConnections[] = {
    {pd::kFilterNode, 0, 0, 1},
    {0, 0, pd::kFilterNode, 1},
};
const pd::FilterDescriptor kSpeakerWaveFilter{&kSpeakerWaveAutomation,
                                              kSpeakerWavePins,
                                              2,
                                              nullptr,
                                              0,
                                              kSpeakerWaveConnections,
                                              1,
                                              nullptr,
                                              0};
const pd::FilterDescriptor kMicWaveFilter{
    &kMicWaveAutomation, kMicWavePins, 2, kMicWaveNodes, 1, kMicWaveConnections, 2, nullptr, 0};

// Topology pin 0 is joined to wave pin 1, and direction 1 means that audio leaves the wave filter.
// The microphone's row is the mirror image: topology pin 1 feeds wave pin 0.
constexpr PhysicalConnection kSpeakerConnections[] = {{0, 1, 1}};
constexpr PhysicalConnection kMicConnections[] = {{1, 0, 0}};

// Playback runs from wave pin 0 to wave pin 1, over the physical connection to topology pin 0,
// then through volume and mute to topology pin 1. The maximum of 2 channels matches the channel
// count makeFormat writes.
const EndpointDescriptor kSpeakerEndpoint{
    EndpointDeviceType::Speaker,
    "TopologySpeaker",
    nullptr,
    createSpeakerTopologyMiniport,
    &kSpeakerTopologyFilter,
    0,
    "WaveSpeaker",
    nullptr,
    createWaveMiniport,
    &kSpeakerWaveFilter,
    0,
    2,
    kSpeakerPinFormats,
    2,
    kSpeakerConnections,
    1,
    0,
};
// Recording runs from topology pin 0 through volume and mute to topology pin 1, then to wave pin
// 0, the converter and wave pin 1. Both endpoints use createWaveMiniport, which can tell them
// apart by the descriptor it is passed.
const EndpointDescriptor kMicEndpoint{
    EndpointDeviceType::MicrophoneArray,
    "TopologyMicArray1",
    nullptr,
    createMicTopologyMiniport,
    &kMicTopologyFilter,
    0,
    "WaveMicArray1",
    nullptr,
    createWaveMiniport,
    &kMicWaveFilter,
    0,
    2,
    kMicPinFormats,
    2,
    kMicConnections,
    1,
    0,
};

}  // namespace

// Shared by every bridge pin above. It is a plain data range of 64 bytes, without the channel,
// sample size and rate limits that the streaming ranges add.
const pd::KsDataRange kAnalogBridgeRange{64,
                                         0,
                                         0,
                                         0,
                                         pd::kKsDataFormatTypeAudio,
                                         pd::kKsDataFormatSubtypeAnalog,
                                         pd::kKsDataFormatSpecifierNone};

const pd::FilterDescriptor& speakerTopologyFilter() {
    return kSpeakerTopologyFilter;
}
const pd::FilterDescriptor& micTopologyFilter() {
    return kMicTopologyFilter;
}
const pd::FilterDescriptor& speakerWaveFilter() {
    return kSpeakerWaveFilter;
}
const pd::FilterDescriptor& micWaveFilter() {
    return kMicWaveFilter;
}
// DriverEntry.cpp calls this and microphoneEndpoint while its own tables are being initialised.
// That works whichever file is initialised first, because only a reference is returned and no
// field is read.
const EndpointDescriptor& speakerEndpoint() {
    return kSpeakerEndpoint;
}
const EndpointDescriptor& microphoneEndpoint() {
    return kMicEndpoint;
}

}  // namespace audiodriver
