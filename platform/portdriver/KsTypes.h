/*
 * Defines the identifiers, flag values and plain records that cross the streaming interfaces, with
 * no behaviour of their own. A stream format is built in layers: KsDataFormat comes first, its
 * identifiers tell how to read what follows, and a wave format or an audio range is appended to
 * it. Properties work alike, with a description followed by member headers and their values. Field
 * order, widths and packing are part of the contract, and the static_asserts stop the build when a
 * guarded size changes.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/portdriver/Guid.h"

// Kernel-streaming records exchanged between the audio engine (the host),
// the ports of this framework and the miniports of a driver, laid out byte
// for byte as the streaming interfaces define them (little-endian).
namespace platform::portdriver {

// Format and category identifiers used by audio drivers.
inline constexpr Guid kKsDataFormatTypeAudio = guid("73647561-0000-0010-8000-00AA00389B71");
// The first group of the PCM and float subtypes equals the matching wave format tag, 1 and 3 here,
// so kWaveFormatPcm and kWaveFormatIeeeFloat must agree with these two.
inline constexpr Guid kKsDataFormatSubtypePcm = guid("00000001-0000-0010-8000-00AA00389B71");
inline constexpr Guid kKsDataFormatSubtypeIeeeFloat = guid("00000003-0000-0010-8000-00AA00389B71");
inline constexpr Guid kKsDataFormatSubtypeAnalog = guid("6DBA3190-67BD-11CF-A0F7-0020AFD156E4");
inline constexpr Guid kKsDataFormatSpecifierWaveFormatEx =
    guid("05589F81-C356-11CE-BF01-00AA0055595A");
inline constexpr Guid kKsDataFormatSpecifierDsound = guid("518590A2-A184-11D0-8522-00C04FD9BAF3");
inline constexpr Guid kKsDataFormatSpecifierNone = guid("0F6417D6-C318-11D0-A43F-00A0C9223196");
inline constexpr Guid kKsCategoryAudio = guid("6994AD04-93EF-11D0-A3CC-00A0C9223196");
inline constexpr Guid kKsPropSetIdPin = guid("8C134960-51AD-11CF-878A-94F801C10000");
inline constexpr Guid kKsPropSetIdAudio = guid("45FFAAA0-6E1B-11D0-BCF2-444553540000");
inline constexpr Guid kKsPropSetIdJack = guid("4509F757-2D46-4637-8E62-CE7DB944F57B");
inline constexpr Guid kKsPropSetIdGeneral = guid("1464EDA5-6A8F-11D1-9AA7-00A0C9223196");
inline constexpr Guid kKsPropTypeSetIdGeneral = guid("97E99BA0-BDEA-11CF-A5D6-28DB04C10000");
inline constexpr Guid kKsAttributeIdAudioSignalProcessingMode =
    guid("E1F89EB5-5F46-419B-967B-FF6770B98401");
inline constexpr Guid kAudioSignalProcessingModeDefault =
    guid("C18E2F7E-933D-4965-B7D1-1EEF228D2AF3");
inline constexpr Guid kAudioSignalProcessingModeRaw = guid("9E90EA20-B493-4FD1-A1A8-7E1361A956CF");

// The same bit serves formats and ranges; it says that an attribute list follows the record.
inline constexpr std::uint32_t kKsDataFormatAttributes = 2;  // KSDATAFORMAT_ATTRIBUTES
inline constexpr std::uint32_t kKsDataRangeAttributes = 2;   // KSDATARANGE_ATTRIBUTES
// The property types are separate bits, so one access mask can hold several: get and set together
// are 3.
inline constexpr std::uint32_t kKsPropertyTypeGet = 1;
inline constexpr std::uint32_t kKsPropertyTypeSet = 2;
inline constexpr std::uint32_t kKsPropertyTypeBasicSupport = 0x200;
inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatIeeeFloat = 3;
// With this tag the real encoding is in WaveFormatExtensible::subFormat.
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;
inline constexpr std::uint32_t kKsStreamHeaderOptionsEndOfStream = 0x200;

// Four 32-bit words and three 16-byte identifiers make 64 bytes. formatSize counts the whole
// format including what is appended, so it is 104 for KsDataFormatWaveFormatExtensible.
struct alignas(8) KsDataFormat {
    std::uint32_t formatSize;
    std::uint32_t flags;
    std::uint32_t sampleSize;
    std::uint32_t reserved;
    Guid majorFormat;
    Guid subFormat;
    Guid specifier;
};
static_assert(sizeof(KsDataFormat) == 64);
using KsDataRange = KsDataFormat;

#pragma pack(push, 1)
// Needs the 1-byte packing: the fields add up to 18 bytes, which default alignment would round up
// to 20 and so shift what follows. For 2 channels of 16-bit PCM at 48000 Hz, blockAlign is 4 and
// avgBytesPerSec is 192000. cbSize counts the bytes after this header, 22 in the extensible form
// (40 - 18).
struct WaveFormatEx {
    std::uint16_t formatTag;
    std::uint16_t channels;
    std::uint32_t samplesPerSec;
    std::uint32_t avgBytesPerSec;
    std::uint16_t blockAlign;
    std::uint16_t bitsPerSample;
    std::uint16_t cbSize;
};
static_assert(sizeof(WaveFormatEx) == 18);

// bitsPerSample in the inner format is the container size and validBitsPerSample the part in use,
// for example 24 valid bits in a 32-bit container. The mask starts at offset 20 and subFormat at
// 24.
struct WaveFormatExtensible {
    WaveFormatEx format;
    std::uint16_t validBitsPerSample;
    std::uint32_t channelMask;
    Guid subFormat;
};
static_assert(sizeof(WaveFormatExtensible) == 40);

// Nine 16-bit fields (18 bytes) and two microphones of 12 bytes each make 42. The array is fixed
// at two entries, so numberOfMicrophones must not exceed 2 when this type is used.
struct KsAudioMicArrayGeometry {
    std::uint16_t version;
    std::uint16_t micArrayType;
    std::int16_t verticalAngleBegin;
    std::int16_t verticalAngleEnd;
    std::int16_t horizontalAngleBegin;
    std::int16_t horizontalAngleEnd;
    std::uint16_t frequencyBandLo;
    std::uint16_t frequencyBandHi;
    std::uint16_t numberOfMicrophones;
    struct Microphone {
        std::uint16_t type;
        std::int16_t x;
        std::int16_t y;
        std::int16_t z;
        std::int16_t verticalAngle;
        std::int16_t horizontalAngle;
    } microphones[2];
};
static_assert(sizeof(KsAudioMicArrayGeometry) == 42);
#pragma pack(pop)

struct alignas(8) KsDataFormatWaveFormatExtensible {
    KsDataFormat dataFormat;
    WaveFormatExtensible waveFormatExt;
};
static_assert(sizeof(KsDataFormatWaveFormatExtensible) == 104);
// The wave format must start right behind the 64-byte header, since readers find it by that
// offset.
static_assert(offsetof(KsDataFormatWaveFormatExtensible, waveFormatExt) == 64);

// The fields end at byte 84; the alignment of 8 pads the record to 88, so ranges can follow each
// other in memory.
struct alignas(8) KsDataRangeAudio {
    KsDataRange dataRange;
    std::uint32_t maximumChannels;
    std::uint32_t minimumBitsPerSample;
    std::uint32_t maximumBitsPerSample;
    std::uint32_t minimumSampleFrequency;
    std::uint32_t maximumSampleFrequency;
};
static_assert(sizeof(KsDataRangeAudio) == 88);

struct KsAttribute {
    std::uint32_t size;
    std::uint32_t flags;
    Guid attribute;
};
static_assert(sizeof(KsAttribute) == 24);

// Heads a list of variable length; size includes these 8 bytes. A list with one KsAttribute has
// size 32 and count 1.
struct KsMultipleItem {
    std::uint32_t size;
    std::uint32_t count;
};

struct KsIdentifier {
    Guid set;
    std::uint32_t id;
    std::uint32_t flags;
};

// descriptionSize covers this record and the member lists behind it, so it is 40 only when
// membersListCount is 0.
struct KsPropertyDescription {
    std::uint32_t accessFlags;
    std::uint32_t descriptionSize;
    KsIdentifier propTypeSet;
    std::uint32_t membersListCount;
    std::uint32_t reserved;
};
static_assert(sizeof(KsPropertyDescription) == 40);

// Precedes each member list; membersSize is the size of one member and membersCount the number of
// members.
struct KsPropertyMembersHeader {
    std::uint32_t membersFlags;
    std::uint32_t membersSize;
    std::uint32_t membersCount;
    std::uint32_t flags;
};

struct KsPropertySteppingLong {
    std::uint32_t steppingDelta;
    std::uint32_t reserved;
    std::int32_t signedMinimum;
    std::int32_t signedMaximum;
};

// isConnected is a 32-bit integer and not a C++ bool, which would be narrower than the field
// drivers fill in.
struct KsJackDescription {
    std::uint32_t channelMapping;
    std::uint32_t color;
    std::uint32_t connectionType;
    std::uint32_t geoLocation;
    std::uint32_t genLocation;
    std::uint32_t portConnection;
    std::int32_t isConnected;
};
static_assert(sizeof(KsJackDescription) == 28);

struct KsJackDescription2 {
    std::uint32_t deviceStateInfo;
    std::uint32_t jackCapabilities;
};

// Both offsets count bytes, unlike KsAudioPresentationPosition, which counts blocks: at blockAlign
// 4, byte offset 1920 is block 480.
struct KsAudioPosition {
    std::uint64_t playOffset;
    std::uint64_t writeOffset;
};

struct KsAudioPresentationPosition {
    std::uint64_t positionInBlocks;
    std::uint64_t qpcPosition;
};

// The units differ: fifoSize is in bytes, the two delays are in units of 100 ns. At 192000 bytes
// per second, a FIFO of 192 bytes adds 1 ms, the same as a delay of 10000.
struct KsRtAudioHwLatency {
    std::uint32_t fifoSize;
    std::uint32_t chipsetDelay;
    std::uint32_t codecDelay;
};

// The values are in order of activity, and a stream moves through neighbouring states: from Stop
// to Run by way of Acquire and Pause, and back the same way.
enum class KsState : std::uint32_t {
    Stop = 0,
    Acquire = 1,
    Pause = 2,
    Run = 3,
};

// The DMA description a WaveRT miniport reports (the fields the ports read).
struct DeviceDescription {
    std::uint32_t version;
    bool master;
    bool scatterGather;
    bool dma32BitAddresses;
    std::uint32_t interfaceType;
    std::uint32_t maximumLength;
};

// The flags are 32-bit words, as in the kernel's record; nonzero switches a restriction on.
struct DrmRights {
    std::uint32_t copyProtect;
    std::uint32_t reserved;
    std::uint32_t digitalOutputDisable;
};

}  // namespace platform::portdriver
