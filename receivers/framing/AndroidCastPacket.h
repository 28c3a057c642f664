#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The companion phone app's framing, shared by the Android Wi-Fi video and
// audio connections and the USB accessory stream: a 16-byte little-endian
// header (type, payload length, timestamp in microseconds) followed by the
// payload. Pure functions over bytes; no state, no threads.
namespace receivers {

enum class AndroidCastPacketType : std::uint32_t {
    Sps = 1,
    Pps = 2,
    VideoFrame = 3,
    DeviceGeometry = 4,
    AudioFrame = 5,
};

struct AndroidCastPacketHeader {
    static constexpr std::size_t kSize = 16;

    std::uint32_t type = 0;
    std::int32_t payloadLength = 0;
    std::int64_t timestampUs = 0;

    // Reads the header at the start of `bytes`; nullopt below 16 bytes.
    static std::optional<AndroidCastPacketHeader> parse(std::span<const std::uint8_t> bytes);
    // Writes the 16 header bytes into `out` (room for 16 bytes).
    void write(std::uint8_t* out) const;
};

// The phone's screen size as sent in a DeviceGeometry payload.
struct AndroidDeviceGeometry {
    int deviceWidth = 0;
    int deviceHeight = 0;
};

// Largest payload of an audio record on the Wi-Fi audio connection.
inline constexpr std::int32_t kMaxAudioPayloadLength = 1048576;

// True when the payload holds a NAL unit of `nalType` (first byte, or the
// header byte after a 3- or 4-byte start code anywhere inside).
bool containsNalType(const std::uint8_t* payload, std::int64_t length, int nalType);
// containsNalType with NAL type 5 (IDR slice).
bool isKeyFrame(const std::uint8_t* payload, std::int64_t length);

// Largest payload of `type` on the Wi-Fi video connection; 0 = invalid type.
std::int32_t maxPayloadLength(std::uint32_t type);

// Parses a DeviceGeometry payload: a JSON object whose "deviceWidth" and
// "deviceHeight" are read as integers (0 when missing). nullopt when the
// payload is not a JSON object.
std::optional<AndroidDeviceGeometry> parseDeviceGeometry(const std::uint8_t* payload,
                                                         std::int64_t length);

// Resynchronisation test of the Wi-Fi video reader: a complete record with a
// valid header whose payload fits its type starts at `position`.
bool isPlausiblePacketAt(std::span<const std::uint8_t> buffer, std::size_t position);

// First position after `from` where a plausible record starts; -1 for none.
std::int64_t findNextPacketHeader(std::span<const std::uint8_t> buffer, std::size_t from);

// The search of a new Wi-Fi video connection for its first plausible record
// (isPlausiblePacketAt), the sign that a phone speaks at the other end.
// Resumable: call again with the grown buffer and the same state.
struct FirstVideoRecordScan {
    enum class Status { NeedMore, Found, Exhausted };
    Status status = Status::NeedMore;
    // Found: where the record starts; otherwise where the search resumes.
    std::size_t position = 0;
    // Payload bytes examined so far; bounds the work spent on bytes made
    // to look like many headers.
    std::uint64_t examinedBytes = 0;
};

// Advances `scan` over `buffer` (the connection's bytes from its first one).
// Positions without a valid header are passed for good; at a valid header
// whose payload has not all arrived the search waits, unless the record
// would end past `limit` bytes. Exhausted: `limit` bytes arrived, or four
// times `limit` payload bytes were examined, without a plausible record.
void scanForFirstVideoRecord(std::span<const std::uint8_t> buffer, std::size_t limit,
                             FirstVideoRecordScan& scan);

}  // namespace receivers
