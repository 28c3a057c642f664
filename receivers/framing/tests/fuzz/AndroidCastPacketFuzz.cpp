// libFuzzer target for the phone app's framing: header parsing, the NAL
// scans, the plausibility test and the resynchronisation search, the search
// of a new connection for its first record (whole and in two reads), the
// screen-size message and the session geometry derived from it; and the USB
// accessory stream: the input cut into reads (each read's length is taken
// from the input, so frames are assembled across reads) through the
// handshake and streaming rules, and the USB screen-size message.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "receivers/androidwifi/AndroidSessionGeometry.h"
#include "receivers/framing/AndroidCastPacket.h"
#include "receivers/framing/AndroidUsbStream.h"

namespace {

// Cuts the input into reads: two bytes give the next read's length (at most
// one host read), the bytes after them are the read.
void usbStream(std::span<const std::uint8_t> bytes) {
    receivers::AndroidUsbStreamReader reader;
    bool streaming = false;
    while (bytes.size() >= 2) {
        const std::size_t wanted =
            (static_cast<std::size_t>(bytes[0]) << 8 | bytes[1]) % (receivers::kUsbReadBytes + 1);
        bytes = bytes.subspan(2);
        const std::span<const std::uint8_t> read = bytes.first(std::min(wanted, bytes.size()));
        bytes = bytes.subspan(read.size());
        const auto record = streaming ? reader.stream(read) : reader.handshake(read);
        if (record.kind == receivers::AndroidUsbStreamReader::Kind::DeviceGeometry) {
            (void)receivers::AndroidUsbGeometryMessage::parse(record.payload);
            streaming = true;
        }
        if (record.kind == receivers::AndroidUsbStreamReader::Kind::Oversize) {
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto header = receivers::AndroidCastPacketHeader::parse(bytes)) {
        (void)receivers::maxPayloadLength(header->type);
    }
    (void)receivers::isKeyFrame(data, static_cast<std::int64_t>(size));
    (void)receivers::isPlausiblePacketAt(bytes, 0);
    (void)receivers::findNextPacketHeader(bytes, 0);
    receivers::FirstVideoRecordScan whole;
    receivers::scanForFirstVideoRecord(bytes, 4096, whole);
    receivers::FirstVideoRecordScan split;
    receivers::scanForFirstVideoRecord(bytes.first(size / 2), 4096, split);
    receivers::scanForFirstVideoRecord(bytes, 4096, split);
    if (whole.status == receivers::FirstVideoRecordScan::Status::Found &&
        (split.status != whole.status || split.position != whole.position)) {
        __builtin_trap();  // the search must not depend on how the bytes came
    }
    if (const auto g = receivers::parseDeviceGeometry(data, static_cast<std::int64_t>(size))) {
        if (const auto s =
                receivers::AndroidSessionGeometry::compute(g->deviceWidth, g->deviceHeight)) {
            (void)s->rotated().outputForTier(2);
        }
    }
    (void)receivers::AndroidUsbGeometryMessage::parse(bytes);
    usbStream(bytes);
    return 0;
}
