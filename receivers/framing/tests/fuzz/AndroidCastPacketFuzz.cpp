// libFuzzer target for the phone app's framing: header parsing, the NAL
// scans, the plausibility test and the resynchronisation search, the search
// of a new connection for its first record (whole and in two reads), the
// screen-size message and the session geometry derived from it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "receivers/androidwifi/AndroidSessionGeometry.h"
#include "receivers/framing/AndroidCastPacket.h"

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
    return 0;
}
