/*
 * Turns messages, device records and configurations into little-endian bytes and back, and moves
 * whole frames over a socket. On the sending side encode() builds a frame and writeFrame() pushes
 * it out; on the receiving side readFrame() strips the length word and hands the body to decode().
 * The payload of a message has its own coders, which run separately on Message::data. Writers
 * append to a vector, while the decoders share one Reader, whose failure flag lets them read many
 * fields and test once at the end. Each pair must keep the same field order, as nothing in the
 * bytes names a field.
 */
#include "platform/usb/SimulatedBusWire.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace platform::usb::wire {
namespace {

void put8(std::vector<std::uint8_t>& out, std::uint8_t v) {
    out.push_back(v);
}

// The low byte goes first, so 0x1234 is appended as 34 12; the cast drops the upper bits.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

// Bounds-checked little-endian reads; every failure sticks.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == bytes_.size(); }
    std::size_t left() const { return bytes_.size() - at_; }

    // Reads `width` bytes, at most 8, low byte first. A short read returns 0 without moving at_
    // and clears ok_, so later reads also return 0 and callers may postpone the check.
    std::uint64_t get(int width) {
        if (!ok_ || left() < static_cast<std::size_t>(width)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i) {
            // Widen before shifting: a byte would otherwise promote to int, too narrow for the
            // shifts of 32 to 56 that u64() needs.
            v |= static_cast<std::uint64_t>(bytes_[at_ + i]) << (8 * i);
        }
        at_ += static_cast<std::size_t>(width);
        return v;
    }
    std::uint8_t u8() { return static_cast<std::uint8_t>(get(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(get(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(get(4)); }
    std::uint64_t u64() { return get(8); }
    // Returns a view into the caller's bytes, not a copy, so it is valid only as long as they are.
    // On failure it is empty, which take(0) also gives, so only ok() tells them apart.
    std::span<const std::uint8_t> take(std::size_t n) {
        if (!ok_ || left() < n) {
            ok_ = false;
            return {};
        }
        const auto out = bytes_.subspan(at_, n);
        at_ += n;
        return out;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// Comes to 18 bytes, listed in the order appendDeviceInfo() writes them. decodeDeviceInfos()
// relies on this size, so a new field must change all three places.
constexpr std::size_t kDeviceRecordSize = 8 + 2 + 2 + 1 + 1 + 1 + 1 + 1 + 1;

// Accepts 1 to 15 and 64 to 66, the two runs of MessageType. Types appended after DetachKernel or
// Detached are rejected until these bounds move.
bool validType(std::uint8_t type) {
    return (type >= static_cast<std::uint8_t>(MessageType::List) &&
            type <= static_cast<std::uint8_t>(MessageType::DetachKernel)) ||
           (type >= static_cast<std::uint8_t>(MessageType::Reply) &&
            type <= static_cast<std::uint8_t>(MessageType::Detached));
}

}  // namespace

std::vector<std::uint8_t> encode(const Message& message) {
    std::vector<std::uint8_t> out;
    // Data past kMaxData is cut, and both length words below use the cut size, so the frame stays
    // consistent with itself.
    const std::size_t data = std::min(message.data.size(), kMaxData);
    out.reserve(kFrameHeaderSize + kBodyHeaderSize + data);
    // The length word leaves out its own 4 bytes: 10 bytes of data give 35 here and a frame of 39.
    put32(out, static_cast<std::uint32_t>(kBodyHeaderSize + data));
    put8(out, static_cast<std::uint8_t>(message.type));
    put32(out, message.requestId);
    put32(out, message.handle);
    put32(out, message.a);
    put32(out, message.b);
    put32(out, static_cast<std::uint32_t>(message.error));
    put32(out, static_cast<std::uint32_t>(data));
    out.insert(out.end(), message.data.begin(),
               message.data.begin() + static_cast<std::ptrdiff_t>(data));
    return out;
}

std::optional<Message> decode(std::span<const std::uint8_t> body) {
    if (body.size() < kBodyHeaderSize || body.size() > kMaxBody) {
        return std::nullopt;
    }
    Reader r(body);
    Message m;
    const std::uint8_t type = r.u8();
    if (!validType(type)) {
        return std::nullopt;
    }
    m.type = static_cast<MessageType>(type);
    m.requestId = r.u32();
    m.handle = r.u32();
    m.a = r.u32();
    m.b = r.u32();
    m.error = static_cast<std::int32_t>(r.u32());
    const std::uint32_t length = r.u32();
    // The data must fill the rest of the body exactly; both a shortfall and trailing bytes are
    // refused. A 35-byte body must therefore state a length of 10.
    if (!r.ok() || length != r.left() || length > kMaxData) {
        return std::nullopt;
    }
    const auto data = r.take(length);
    m.data.assign(data.begin(), data.end());
    return m;
}

// Packs three of the setup fields: request type 0x80, request 6 and value 0x0100 become
// 0x01000680. The index is left out and travels in the low half of the second word, where
// unpackSetup() looks for it.
std::uint32_t packSetup(const UsbControlSetup& setup) {
    return static_cast<std::uint32_t>(setup.requestType) |
           (static_cast<std::uint32_t>(setup.request) << 8) |
           (static_cast<std::uint32_t>(setup.value) << 16);
}

UsbControlSetup unpackSetup(std::uint32_t a, std::uint32_t b) {
    UsbControlSetup setup;
    setup.requestType = static_cast<std::uint8_t>(a);
    setup.request = static_cast<std::uint8_t>(a >> 8);
    setup.value = static_cast<std::uint16_t>(a >> 16);
    setup.index = static_cast<std::uint16_t>(b);
    return setup;
}

void appendDeviceInfo(std::vector<std::uint8_t>& out, const UsbDeviceInfo& info) {
    put64(out, info.sessionId);
    put16(out, info.vendorId);
    put16(out, info.productId);
    put8(out, info.busNumber);
    put8(out, info.deviceAddress);
    put8(out, info.configurationCount);
    put8(out, info.manufacturerIndex);
    put8(out, info.productIndex);
    put8(out, info.serialIndex);
}

std::optional<std::vector<UsbDeviceInfo>> decodeDeviceInfos(std::span<const std::uint8_t> bytes) {
    // Records have no count or separator, so the total size is the only check on their number.
    // Empty input passes and yields an empty list. The check also means no read in the loop below
    // can fail.
    if (bytes.size() % kDeviceRecordSize != 0) {
        return std::nullopt;
    }
    Reader r(bytes);
    std::vector<UsbDeviceInfo> out;
    while (!r.atEnd()) {
        UsbDeviceInfo info;
        info.sessionId = r.u64();
        info.vendorId = r.u16();
        info.productId = r.u16();
        info.busNumber = r.u8();
        info.deviceAddress = r.u8();
        info.configurationCount = r.u8();
        info.manufacturerIndex = r.u8();
        info.productIndex = r.u8();
        info.serialIndex = r.u8();
        out.push_back(info);
    }
    return out;
}

// Writes a nested layout in which a one-byte count precedes each list of interfaces, alternate
// settings and endpoints. Each endpoint takes 4 bytes.
std::vector<std::uint8_t> encodeConfig(const UsbConfigInfo& config) {
    std::vector<std::uint8_t> out;
    put8(out, config.configurationValue);
    put8(out, static_cast<std::uint8_t>(config.interfaces.size()));
    for (const UsbInterfaceInfo& iface : config.interfaces) {
        put8(out, static_cast<std::uint8_t>(iface.altSettings.size()));
        for (const UsbAltSetting& alt : iface.altSettings) {
            put8(out, alt.interfaceNumber);
            put8(out, alt.alternateSetting);
            put8(out, alt.interfaceClass);
            put8(out, alt.interfaceSubClass);
            put8(out, alt.interfaceProtocol);
            put8(out, static_cast<std::uint8_t>(alt.endpoints.size()));
            for (const UsbEndpointInfo& ep : alt.endpoints) {
                put8(out, ep.address);
                put8(out, ep.attributes);
                put16(out, ep.maxPacketSize);
            }
        }
    }
    return out;
}

// Empty input fails on the first read. The shortest valid form is two bytes: a configuration value
// and an interface count of 0.
std::optional<UsbConfigInfo> decodeConfig(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    UsbConfigInfo config;
    config.configurationValue = r.u8();
    const int interfaces = r.u8();
    // Testing ok() in each loop stops a count that promises more than the bytes hold. Half-read
    // entries may still be pushed, but the final check discards the whole result.
    for (int i = 0; i < interfaces && r.ok(); ++i) {
        UsbInterfaceInfo iface;
        const int alts = r.u8();
        for (int a = 0; a < alts && r.ok(); ++a) {
            UsbAltSetting alt;
            alt.interfaceNumber = r.u8();
            alt.alternateSetting = r.u8();
            alt.interfaceClass = r.u8();
            alt.interfaceSubClass = r.u8();
            alt.interfaceProtocol = r.u8();
            const int endpoints = r.u8();
            for (int e = 0; e < endpoints && r.ok(); ++e) {
                UsbEndpointInfo ep;
                ep.address = r.u8();
                ep.attributes = r.u8();
                ep.maxPacketSize = r.u16();
                alt.endpoints.push_back(ep);
            }
            iface.altSettings.push_back(std::move(alt));
        }
        config.interfaces.push_back(std::move(iface));
    }
    if (!r.ok() || !r.atEnd()) {
        return std::nullopt;
    }
    return config;
}

bool writeFrame(int fd, std::span<const std::uint8_t> frame) {
    std::size_t sent = 0;
    while (sent < frame.size()) {
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and by default end
        // the process.
        const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A send timeout set on the socket also ends here. Part of the frame may already be out,
        // so after false the stream can't carry another frame.
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {
bool readExact(int fd, std::uint8_t* out, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd, out + got, size - got, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the peer closed the stream, even halfway through a block.
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

bool readFrame(int fd, std::vector<std::uint8_t>& body) {
    std::uint8_t header[kFrameHeaderSize];
    if (!readExact(fd, header, sizeof(header))) {
        return false;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(header[0]) |
                                 (static_cast<std::uint32_t>(header[1]) << 8) |
                                 (static_cast<std::uint32_t>(header[2]) << 16) |
                                 (static_cast<std::uint32_t>(header[3]) << 24);
    // Checked before the resize, so a bad length word can't cause a huge allocation. Nothing is
    // skipped on refusal, so the caller must give up the connection.
    if (length < kBodyHeaderSize || length > kMaxBody) {
        return false;
    }
    body.resize(length);
    return readExact(fd, body.data(), length);
}

}  // namespace platform::usb::wire
