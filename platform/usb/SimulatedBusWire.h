#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/usb/UsbTypes.h"

// The messages between a simulated-bus client (the UsbContext backend) and
// the SimulatedUsbBus that hosts device models, over a Unix-domain stream
// socket of this user.
//
// Every message is one frame: u32 little-endian body length, then the body:
// u8 type, u32 request id, u32 handle, u32 a, u32 b, i32 error, u32 data
// length, data. Requests carry the client's request id; the bus answers each
// with one Reply of the same id (bulk IN when the device has data or the
// client cancels it). Attached and Detached are the bus's own notices.
//
// The encoding functions are pure; decode() checks every length against the
// frame and kMaxBody, so a damaged peer cannot make a reader allocate or read
// beyond what it sent.
namespace platform::usb::wire {

enum class MessageType : std::uint8_t {
    List = 1,      // reply data: device records
    Open,          // a: session; reply value: handle id
    Close,         // handle
    Reset,         // handle
    GetConfig,     // handle, a: index; reply data: configuration
    SetConfig,     // handle, a: value
    Claim,         // handle, a: interface
    Release,       // handle, a: interface
    ClearHalt,     // handle, a: endpoint
    Control,       // handle, a: setup words, b: index | length << 16; data (OUT)
    String,        // handle, a: index; reply data: text
    BulkOut,       // handle, a: endpoint; data
    BulkIn,        // handle, a: endpoint, b: largest length
    Cancel,        // a: request id to end, b: CancelReason
    DetachKernel,  // handle, a: interface
    Reply = 64,    // error, a: value (handle id, bytes moved); data
    Attached,      // data: one device record
    Detached,      // a: session (low 32 bits)
};

enum class CancelReason : std::uint32_t { Timeout = 1, Cancelled = 2 };

inline constexpr std::size_t kFrameHeaderSize = 4;
inline constexpr std::size_t kBodyHeaderSize = 25;
// The largest data of one message: a bulk transfer of 4 MiB.
inline constexpr std::size_t kMaxData = 4u * 1024 * 1024;
inline constexpr std::size_t kMaxBody = kBodyHeaderSize + kMaxData;

struct Message {
    MessageType type = MessageType::Reply;
    std::uint32_t requestId = 0;
    std::uint32_t handle = 0;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::int32_t error = 0;
    std::vector<std::uint8_t> data;
};

// The whole frame (length word included).
std::vector<std::uint8_t> encode(const Message& message);
// One body (without the length word); nullopt when it is malformed.
std::optional<Message> decode(std::span<const std::uint8_t> body);

std::uint32_t packSetup(const UsbControlSetup& setup);
UsbControlSetup unpackSetup(std::uint32_t a, std::uint32_t b);

void appendDeviceInfo(std::vector<std::uint8_t>& out, const UsbDeviceInfo& info);
// Records from `bytes`; nullopt when they are malformed.
std::optional<std::vector<UsbDeviceInfo>> decodeDeviceInfos(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> encodeConfig(const UsbConfigInfo& config);
std::optional<UsbConfigInfo> decodeConfig(std::span<const std::uint8_t> bytes);

// Blocking frame I/O on a stream socket. writeFrame sends all bytes (false
// when the peer is gone); readFrame fills `body` with the next frame's body
// (false at end of stream or on a frame over kMaxBody).
bool writeFrame(int fd, std::span<const std::uint8_t> frame);
bool readFrame(int fd, std::vector<std::uint8_t>& body);

}  // namespace platform::usb::wire
