// libFuzzer target for what the audio engine hands the driver from outside:
// a data format with its attribute list (stream creation and format
// proposals) and the pin instance with an attribute list
// (PROPOSEDATAFORMAT2). Input: byte 0 picks the pin (0..2) and whether the
// stream is a capture one; the rest is the request buffer, passed with its
// true length.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "audiodriver/DriverEntry.h"
#include "audiodriver/EndpointWaveMiniport.h"
#include "platform/portdriver/DeviceHost.h"
#include "platform/portdriver/PortInterfaces.h"

namespace {

namespace pd = platform::portdriver;

pd::DeviceHost& startedHost() {
    static pd::DeviceHost* host = [] {
        auto* h = new pd::DeviceHost();  // lives for the whole run
        h->loadDriver(DriverEntry, "\\Registry\\Fuzz");
        h->addDevice();
        h->startDevice();
        return h;
    }();
    return *host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    pd::DeviceHost& host = startedHost();
    const std::uint32_t pin = data[0] % 3;
    const bool capture = (data[0] & 0x80) != 0;
    // An exactly sized, aligned copy: reads past `size` are caught by the
    // sanitizers.
    std::vector<std::uint64_t> storage((size - 1 + 7) / 8 + 1);
    auto* request = reinterpret_cast<std::uint8_t*>(storage.data());
    std::memcpy(request, data + 1, size - 1);
    const std::size_t bytes = size - 1;
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes > 0 ? bytes : 1]);
    std::memcpy(exact.get(), request, bytes);

    pd::Guid mode;
    audiodriver::parseSignalProcessingMode(exact.get(), bytes, &mode);

    for (const char* subdevice : {"WaveMicArray1", "WaveSpeaker"}) {
        if (bytes >= sizeof(pd::KsDataFormat)) {
            pd::IMiniportWaveRTStream* stream = nullptr;
            if (pd::ntSuccess(host.openStream(subdevice, pin, capture, request, bytes, &stream)) &&
                stream != nullptr) {
                stream->release();
            }
        }
        std::uint32_t instance[2] = {pin, 0};
        pd::PropertyRequest propose;
        propose.set = pd::kKsPropSetIdPin;
        propose.id = 14;
        propose.verb = pd::kKsPropertyTypeSet;
        propose.instance = instance;
        propose.instanceSize = sizeof instance;
        propose.value = exact.get();
        propose.valueSize = static_cast<std::uint32_t>(bytes);
        host.propertyRequest(subdevice, propose);

        std::vector<std::uint8_t> instance2(8 + bytes);
        std::memcpy(instance2.data(), instance, 8);
        std::memcpy(instance2.data() + 8, exact.get(), bytes);
        std::uint8_t value[512];
        pd::PropertyRequest propose2;
        propose2.set = pd::kKsPropSetIdPin;
        propose2.id = 15;
        propose2.verb = pd::kKsPropertyTypeGet;
        propose2.instance = instance2.data();
        propose2.instanceSize = static_cast<std::uint32_t>(instance2.size());
        propose2.value = value;
        propose2.valueSize = sizeof value;
        host.propertyRequest(subdevice, propose2);
    }
    return 0;
}
