// libFuzzer entry for the iPhone cable's parsers: the input is one packet
// body as the receive loop hands it on (dispatched by the protocol, with
// sample buffers, format descriptors, dictionaries and avcC records inside),
// and the same bytes read as a bare sample buffer of either kind.

#include <cstddef>
#include <cstdint>
#include <span>

#include "receivers/qtcapture/AppleCableProtocol.h"
#include "receivers/qtcapture/SampleBuffer.h"

using namespace receivers::qtcapture;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    NullSampleBufferSink sink;
    AppleCableProtocol protocol([](std::span<const std::uint8_t>) { return true; },
                                [] { return std::uint64_t{0}; });
    try {
        protocol.handlePacket(bytes, sink);
    } catch (const CableTruncation&) {
    }
    for (const std::uint32_t kind : {tag::kFeed, tag::kEat}) {
        try {
            parseSampleBuffer(bytes, 0, kind, sink);
        } catch (const CableTruncation&) {
        }
    }
    return 0;
}
