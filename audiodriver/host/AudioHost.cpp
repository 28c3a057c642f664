/*
 * Loads a driver library into the process, brings up its device, and then queries the device or
 * runs one of its streams. start must succeed before list, record, capture or render can use the
 * device, and stop undoes it in reverse order. Both stream directions share one setup path: a
 * stream is opened on a fixed subdevice and pin, given a cyclic buffer and a notification event,
 * stepped up to Run, and closed through OpenStream. record is a thin layer over capture, passing a
 * consumer that writes to a WAV file and a deadline. render generates its own sine and stays one
 * packet ahead of the device.
 */
#include "audiodriver/host/AudioHost.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include <dlfcn.h>

#include "audiodriver/host/EndpointRegistry.h"
#include "audiodriver/host/WavWriter.h"
#include "platform/portdriver/KernelEvent.h"
#include "platform/portdriver/PoolAllocator.h"
#include "platform/portdriver/PortWaveRT.h"

namespace audiodriver::host {

namespace {

constexpr const char* kMicWave = "WaveMicArray1";
constexpr const char* kSpeakerWave = "WaveSpeaker";
constexpr std::uint32_t kMicPin = 1;
constexpr std::uint32_t kSpeakerPin = 0;
// openNotificationStream uses this as its default and render divides and indexes by it, so render
// has to keep calling with the default; capture passes its own count.
constexpr std::uint32_t kPackets = 4;  // per stream buffer, 10 ms each

// Copies `count` bytes out of a stream's cyclic buffer, which the driver
// writes with relaxed atomic stores and no lock the reader could take.
void copyFromCyclicBuffer(std::uint8_t* from, std::size_t count, std::vector<std::uint8_t>& to) {
    // The destination is not resized here, so it must already hold count bytes. The loads are
    // relaxed and give no order by themselves; capture gets that from the packet count it asks for
    // afterwards.
    for (std::size_t i = 0; i < count; ++i) {
        to[i] = std::atomic_ref<std::uint8_t>(from[i]).load(std::memory_order_relaxed);
    }
}

// The text lives in one buffer per thread and the next call on that thread overwrites it, so
// callers append it to a string at once. Ten characters and the terminator fit in the 16 bytes.
const char* statusText(pd::NtStatus status) {
    static thread_local char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
    return text;
}

// Holds an opened stream and closes it in the order the engine does.
class OpenStream {
public:
    // Covers the early returns, where a stream may be open without a buffer or an event. After an
    // explicit close it does nothing more, because the stream pointer has been cleared.
    ~OpenStream() { close(); }
    pd::IMiniportWaveRTStreamNotification* stream = nullptr;
    pd::Mdl* mdl = nullptr;
    std::uint32_t size = 0;
    // Borrowed from the caller, and set only after registration, so that close knows whether there
    // is something to unregister. The event must still exist when close runs.
    pd::KernelEvent* event = nullptr;
    void close() {
        if (stream == nullptr) {
            return;
        }
        // The engine steps through the intermediate states.
        stream->setState(pd::KsState::Pause);
        stream->setState(pd::KsState::Acquire);
        stream->setState(pd::KsState::Stop);
        // The event and the buffer are handed back through the stream, so both steps come after it
        // has stopped and before its reference is released.
        if (event != nullptr) {
            stream->unregisterNotificationEvent(event);
        }
        // Null when the allocation failed or was never reached; the size must be the one the
        // driver returned, not the one asked for.
        if (mdl != nullptr) {
            stream->freeBufferWithNotification(mdl, size);
        }
        pd::releaseAndClear(stream);
    }
};

// Leaves the stream in the state it was opened in: registering an event and changing states is
// left to the caller. On failure *error is set, and whatever was already stored in *open is
// released by its destructor.
pd::NtStatus openNotificationStream(pd::DeviceHost& device, const char* subdevice,
                                    std::uint32_t pin, bool capture, const StreamFormat& format,
                                    OpenStream* open, std::uint8_t** buffer, std::string* error,
                                    std::uint32_t packets = kPackets) {
    const pd::KsDataFormatWaveFormatExtensible dataFormat = makeDataFormat(format);
    pd::IMiniportWaveRTStream* stream = nullptr;
    pd::NtStatus status =
        device.openStream(subdevice, pin, capture, &dataFormat, sizeof dataFormat, &stream);
    if (!pd::ntSuccess(status)) {
        *error = std::string("opening the stream failed: ") + statusText(status);
        return status;
    }
    status = pd::queryAs(static_cast<pd::IUnknownLike*>(stream), &open->stream);
    // The query gave open->stream its own reference, so the first one is dropped here, before the
    // status check, which covers the failing path as well.
    stream->release();
    if (!pd::ntSuccess(status)) {
        *error = "the stream has no notification interface";
        return status;
    }
    // Four packets of 10 ms each: the engine reads a completed packet while
    // the driver fills the next, and a slot is reused only three periods
    // later.
    const std::uint32_t packetBytes =
        format.sampleRate / 100 * dataFormat.waveFormatExt.format.blockAlign;
    // At 48k16 a packet is 48000 / 100 = 480 frames of 4 bytes, 1920 bytes, and four packets ask
    // for 7680. At 44100 Hz it is 441 frames. The driver reports the size it really gave in
    // open->size, and callers derive their packet size from that.
    std::uint32_t offset = 0;
    std::uint32_t cacheType = 0;
    status = open->stream->allocateBufferWithNotification(
        packets, packetBytes * packets, &open->mdl, &open->size, &offset, &cacheType);
    if (!pd::ntSuccess(status)) {
        *error = std::string("allocating the buffer failed: ") + statusText(status);
        return status;
    }
    *buffer = static_cast<std::uint8_t*>(open->mdl->address);
    return pd::kStatusSuccess;
}

}  // namespace

// Names must match exactly, including case. For an unknown name the result is false and *format
// keeps its old contents.
bool parseFormat(const std::string& text, StreamFormat* format) {
    struct Known {
        const char* name;
        std::uint32_t rate;
        std::uint16_t bits;
        bool isFloat;
    } const known[] = {
        {"48k16", 48000, 16, false}, {"44k16", 44100, 16, false}, {"96k24", 96000, 24, false},
        {"48kf", 48000, 32, true},   {"48k32", 48000, 32, false}, {"192k24", 192000, 24, false},
    };
    for (const Known& k : known) {
        if (text == k.name) {
            *format = {k.name, k.rate, k.bits, k.isFloat};
            return true;
        }
    }
    return false;
}

// The sizes are worked out from the channel count and the sample width: stereo 96k24 gives 2 * 24
// / 8 = 6 bytes per frame and 96000 * 6 = 576000 bytes per second. Nothing is checked here;
// whether a format is acceptable is for the driver to say.
pd::KsDataFormatWaveFormatExtensible makeDataFormat(const StreamFormat& format,
                                                    std::uint16_t channels) {
    const pd::Guid sub =
        format.isFloat ? pd::kKsDataFormatSubtypeIeeeFloat : pd::kKsDataFormatSubtypePcm;
    const auto blockAlign = static_cast<std::uint16_t>(channels * format.bitsPerSample / 8);
    pd::KsDataFormatWaveFormatExtensible f{};
    f.dataFormat = {
        104, 0, 0, 0, pd::kKsDataFormatTypeAudio, sub, pd::kKsDataFormatSpecifierWaveFormatEx};
    f.waveFormatExt.format = {pd::kWaveFormatExtensible,
                              channels,
                              format.sampleRate,
                              format.sampleRate * blockAlign,
                              blockAlign,
                              format.bitsPerSample,
                              22};
    // Every bit of the sample container is valid, so 24-bit samples are packed into 3 bytes rather
    // than padded to 4. The byte loop in render relies on this layout.
    f.waveFormatExt.validBitsPerSample = format.bitsPerSample;
    f.waveFormatExt.channelMask = 3;
    f.waveFormatExt.subFormat = sub;
    return f;
}

AudioHost::~AudioHost() {
    stop();
}

// Each step needs the one before it. A failing step returns at once with *error set and undoes
// nothing; the earlier steps are taken back by stop, which the destructor also calls.
bool AudioHost::start(const std::string& libraryPath, std::string* error) {
    // RTLD_NOW resolves all functions during loading, so an unresolved one fails here with a
    // message instead of in the middle of a later driver call. RTLD_LOCAL keeps the library's
    // symbols from serving libraries loaded later.
    library_ = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        *error = std::string("cannot load the driver: ") + ::dlerror();
        return false;
    }
    // The lookup is by the plain name, so the library must export its entry point with C linkage.
    auto entry = reinterpret_cast<pd::DriverEntryFunction>(::dlsym(library_, "DriverEntry"));
    if (entry == nullptr) {
        *error = "the library has no DriverEntry";
        return false;
    }
    if (pd::NtStatus status =
            device_.loadDriver(entry, "\\Registry\\Machine\\System\\morvaneaudiodriver");
        !pd::ntSuccess(status)) {
        *error = std::string("DriverEntry failed: ") + statusText(status);
        return false;
    }
    if (pd::NtStatus status = device_.addDevice(); !pd::ntSuccess(status)) {
        *error = std::string("adding the device failed: ") + statusText(status);
        return false;
    }
    if (pd::NtStatus status = device_.startDevice(); !pd::ntSuccess(status)) {
        *error = std::string("starting the device failed: ") + statusText(status);
        return false;
    }
    started_ = true;
    // Record the device and its endpoints in the device database, as the
    // system's installation would; a user who may not change the machine
    // hive only reads what is there.
    EndpointRegistry(platform::RegistryStore::fromEnvironment()).registerDevice();
    // The result of the registration is not looked at: a store that refuses the write does not
    // make the start fail.
    return true;
}

// The order matters because removing the device and unloading the driver run code inside the
// library, which must stay mapped until both are done. The count is taken last, so that it
// includes whatever those steps released.
std::size_t AudioHost::stop() {
    if (device_.functionalDevice() != nullptr) {
        device_.removeDevice();
    }
    // Reached on every call, including the destructor's call after an explicit stop or after a
    // start that failed early, whereas removal and closing are guarded by their own checks.
    device_.unloadDriver();
    if (library_ != nullptr) {
        ::dlclose(library_);
        library_ = nullptr;
    }
    started_ = false;
    return pd::poolUsageTotal().blocks;
}

void AudioHost::list(std::FILE* out) const {
    std::fprintf(out, "endpoints:\n");
    std::fprintf(out, "  speaker: TopologySpeaker + WaveSpeaker\n");
    std::fprintf(out, "  microphone array: TopologyMicArray1 + WaveMicArray1\n");
    // Opened anew for each listing, so names changed in the store since start are shown.
    const EndpointRegistry registry(platform::RegistryStore::fromEnvironment());
    const std::string deviceName = registry.deviceName();
    std::fprintf(out, "device name: %s\n",
                 deviceName.empty() ? "(not recorded)" : deviceName.c_str());
    std::fprintf(out, "endpoint names:\n");
    for (const EndpointName& name : registry.endpointNames()) {
        std::fprintf(out, "  %s: %s\n", name.subdevice.c_str(),
                     name.friendlyName.empty() ? "(not recorded)" : name.friendlyName.c_str());
    }
    std::fprintf(out, "subdevices:\n");
    for (const auto& view : device_.subdevices()) {
        std::fprintf(out, "  %s (%s): %u pins, %u nodes\n", view.name.c_str(),
                     view.isWaveRT ? "WaveRT" : "topology",
                     view.filter != nullptr ? view.filter->pinCount : 0,
                     view.filter != nullptr ? view.filter->nodeCount : 0);
    }
    std::fprintf(out, "connections:\n");
    for (const auto& c : device_.connections()) {
        std::fprintf(out, "  %s pin %u -> %s pin %u\n", c.fromSubdevice.c_str(), c.fromPin,
                     c.toSubdevice.c_str(), c.toPin);
    }
    std::fprintf(out, "interfaces:\n");
    for (const auto& name : device_.interfaceReferences()) {
        std::fprintf(out, "  %s\n", name.c_str());
    }
    // Formats as the audio engine finds them: proposing candidates to each
    // system pin.
    const std::uint32_t rates[] = {8000,  11025, 16000, 22050,  32000, 44100,
                                   48000, 88200, 96000, 176400, 192000};
    const std::uint16_t bits[] = {8, 16, 24, 32};
    struct Pin {
        const char* subdevice;
        std::uint32_t pin;
    } const pins[] = {{kSpeakerWave, kSpeakerPin}, {kMicWave, kMicPin}};
    // Tries 11 rates with four PCM widths and one float width, which makes 55 proposals for each
    // pin. No stream is opened for this.
    for (const Pin& p : pins) {
        std::fprintf(out, "formats %s pin %u:\n", p.subdevice, p.pin);
        for (int isFloat = 0; isFloat < 2; ++isFloat) {
            for (std::uint32_t rate : rates) {
                for (std::uint16_t b : bits) {
                    // Float is proposed at 32 bits only; the other widths exist here just as PCM.
                    if (isFloat != 0 && b != 32) {
                        continue;
                    }
                    StreamFormat format{"", rate, b, isFloat != 0};
                    pd::KsDataFormatWaveFormatExtensible data = makeDataFormat(format);
                    // The request holds only pointers to this array and to the format data, so
                    // both must outlive the propertyRequest call below.
                    std::uint32_t instance[2] = {p.pin, 0};
                    pd::PropertyRequest request;
                    request.set = pd::kKsPropSetIdPin;
                    request.id = 14;
                    request.verb = pd::kKsPropertyTypeSet;
                    request.instance = instance;
                    request.instanceSize = sizeof instance;
                    request.value = &data;
                    request.valueSize = sizeof data;
                    // Only the plain success code counts as support; any other status, even an
                    // informational one, leaves the format out of the list.
                    if (device_.propertyRequest(p.subdevice, request) == pd::kStatusSuccess) {
                        std::fprintf(out, "  %u Hz %u-bit %s stereo\n", rate, b,
                                     isFloat != 0 ? "float" : "PCM");
                    }
                }
            }
        }
    }
}

// Writes exactly the requested length or returns false. When capture ends too early, the file
// remains with the data received so far.
bool AudioHost::record(const StreamFormat& format, double seconds, const std::string& wavPath,
                       std::string* error) {
    WavWriter wav;
    if (!wav.open(wavPath, format.sampleRate, 2, format.bitsPerSample, format.isFloat)) {
        *error = "cannot write " + wavPath;
        return false;
    }
    // The length is rounded to whole frames before it is turned into bytes, so the target never
    // splits a frame. Two seconds of 48k16 are 96000 frames of 4 bytes, 384000 bytes.
    const std::uint64_t wantBytes =
        static_cast<std::uint64_t>(std::llround(seconds * format.sampleRate)) *
        (2u * format.bitsPerSample / 8u);
    // Ten seconds of grace on top of the recording time, so a 2 s recording gives up after 12 s.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(seconds * 1000) + 10000);
    // Nothing sets this flag; capture requires one, and here the consumer and the deadline end the
    // recording.
    std::atomic<bool> stop{false};
    const bool opened = capture(
        format,
        [&](const std::uint8_t* bytes, std::uint32_t count) {
            // The last packet is cut to what is still wanted. The subtraction cannot wrap, because
            // the consumer returns false as soon as the target is reached and is not called again.
            const std::uint64_t left = wantBytes - wav.dataBytes();
            wav.write(bytes, static_cast<std::uint32_t>(std::min<std::uint64_t>(count, left)));
            return wav.dataBytes() < wantBytes && std::chrono::steady_clock::now() < deadline;
        },
        stop, error, [&] { return std::chrono::steady_clock::now() >= deadline; });
    wav.close();
    if (!opened) {
        return false;
    }
    if (wav.dataBytes() < wantBytes) {
        *error = "the capture stream stopped delivering packets";
        return false;
    }
    return true;
}

// Works in two loops: the outer one waits and checks the ending conditions, the inner one takes
// packets until the stream has no new one. Lost packets are only counted and reported on stderr,
// so true means that the stream ran, not that the sound is free of gaps.
bool AudioHost::capture(const StreamFormat& format, const PacketConsumer& consume,
                        const std::atomic<bool>& stop, std::string* error,
                        const std::function<bool()>& givenUp, std::uint32_t packets) {
    OpenStream open;
    std::uint8_t* buffer = nullptr;
    if (!pd::ntSuccess(openNotificationStream(device_, kMicWave, kMicPin, true, format, &open,
                                              &buffer, error, packets))) {
        return false;
    }
    pd::IMiniportWaveRTInputStream* input = nullptr;
    if (!pd::ntSuccess(pd::queryAs(static_cast<pd::IUnknownLike*>(open.stream), &input))) {
        *error = "the capture stream has no input interface";
        return false;
    }
    // Its packet count tells whether a packet was overwritten while it was
    // copied (optional: without it every copy is taken).
    pd::IMiniportWaveRTOutputStream* counter = nullptr;
    if (!pd::ntSuccess(pd::queryAs(static_cast<pd::IUnknownLike*>(open.stream), &counter))) {
        // Makes the null tests below valid whatever the failed query left in the pointer.
        counter = nullptr;
    }
    pd::KernelEvent event(pd::KernelEvent::Kind::Synchronization);
    // Registered before the stream runs, so the first completed packet can already signal it.
    open.stream->registerNotificationEvent(&event);
    open.event = &event;
    const std::uint32_t packetBytes = open.size / packets;
    std::vector<std::uint8_t> packetCopy(packetBytes);
    open.stream->setState(pd::KsState::Acquire);
    open.stream->setState(pd::KsState::Pause);
    open.stream->setState(pd::KsState::Run);
    // Means that no packet has been read yet. Packet numbers have 32 bits, so a real one cannot
    // equal it.
    std::uint64_t lastPacket = UINT64_MAX;
    std::uint64_t missed = 0;
    bool more = true;
    while (more && !stop.load() && !(givenUp && givenUp())) {
        // The result is ignored: after a timeout the stream is simply asked again. The limit also
        // bounds how long stop and givenUp go unchecked on a silent stream.
        event.wait(50);
        for (;;) {
            std::uint32_t packet = 0;
            std::uint32_t flags = 0;
            std::uint64_t qpc = 0;
            bool morePackets = false;
            if (input->getReadPacket(&packet, &flags, &qpc, &morePackets) != pd::kStatusSuccess) {
                break;
            }
            // The stream names its newest whole packet; the ones completed
            // since the last read are still in the cyclic buffer unless it
            // came round to them again.
            std::uint64_t from = packet;
            if (lastPacket != UINT64_MAX && packet > lastPacket + 1) {
                // Packet + 1 is being written into the slot of packet + 1 - packets, so the oldest
                // intact one is packet + 2 - packets. With 4 slots, last read 5 and newest 10,
                // that is 8: packets 8, 9 and 10 are read, while 6 and 7 count as missed. The
                // comparison keeps the unsigned subtraction from wrapping early on, as with packet
                // 1, where the bound is 0.
                from = std::max<std::uint64_t>(lastPacket + 1,
                                               packet + 2 > packets ? packet + 2 - packets : 0);
                missed += from - lastPacket - 1;
            }
            lastPacket = packet;
            for (std::uint64_t p = from; p <= packet && more; ++p) {
                // The driver goes on writing the cyclic buffer while the
                // packet is read, as a device would; the copy is whole only
                // if the stream did not come round to this packet's slot
                // again meanwhile. Asking for the count after the copy also
                // orders the copy before the stream's next writes.
                copyFromCyclicBuffer(buffer + (p % packets) * packetBytes, packetBytes, packetCopy);
                std::uint32_t completed = 0;
                // The slot of packet p is next used by packet p + packets, which starts once that
                // many are complete. With 4 slots, a copy of packet 8 is dropped when the count
                // has reached 12.
                if (counter != nullptr &&
                    counter->getPacketCount(&completed) == pd::kStatusSuccess &&
                    static_cast<std::uint64_t>(completed) >= p + packets) {
                    ++missed;  // overwritten while it was copied
                    continue;
                }
                // The same copy buffer serves every packet, so the consumer must use or copy the
                // bytes before it returns.
                more = consume(packetCopy.data(), packetBytes);
            }
            if (!more) {
                break;
            }
        }
    }
    // Must be explicit: the event was declared after open and is destroyed before it, so leaving
    // this to the destructor would unregister an event that no longer exists.
    open.close();
    if (counter != nullptr) {
        counter->release();
    }
    input->release();
    if (missed > 0) {
        std::fprintf(stderr, "capture missed %llu packets\n",
                     static_cast<unsigned long long>(missed));
    }
    return true;
}

// Packet 0 is queued before the stream runs; after that each notification leads to one further
// packet. The loop ends by the clock, not by the number of frames played.
bool AudioHost::render(const StreamFormat& format, double seconds, double frequencyHz,
                       std::string* error) {
    if (format.isFloat) {
        *error = "the speaker takes integer PCM only";
        return false;
    }
    OpenStream open;
    std::uint8_t* buffer = nullptr;
    if (!pd::ntSuccess(openNotificationStream(device_, kSpeakerWave, kSpeakerPin, false, format,
                                              &open, &buffer, error))) {
        return false;
    }
    pd::IMiniportWaveRTOutputStream* output = nullptr;
    if (!pd::ntSuccess(pd::queryAs(static_cast<pd::IUnknownLike*>(open.stream), &output))) {
        *error = "the render stream has no output interface";
        return false;
    }
    pd::KernelEvent event(pd::KernelEvent::Kind::Synchronization);
    open.stream->registerNotificationEvent(&event);
    open.event = &event;
    const std::uint32_t packetBytes = open.size / kPackets;
    const std::uint32_t blockAlign = 2u * format.bitsPerSample / 8u;
    // Counts frames across packets and is advanced only by fillPacket, so the sine continues
    // without a jump in phase from one packet to the next.
    std::uint64_t frame = 0;
    auto fillPacket = [&](std::uint32_t packet) {
        std::uint8_t* out = buffer + (packet % kPackets) * packetBytes;
        for (std::uint32_t i = 0; i < packetBytes / blockAlign; ++i, ++frame) {
            const double v = 0.5 * std::sin(2 * M_PI * frequencyHz * static_cast<double>(frame) /
                                            format.sampleRate);
            // The sine at half amplitude is scaled to 32 bits, and narrower formats take its upper
            // bytes. A peak of 0.5 becomes 0x3FFFFFFF.
            const auto s = static_cast<std::int32_t>(v * 2147483647.0);
            for (int c = 0; c < 2; ++c) {
                std::uint8_t* sample = out + i * blockAlign + c * (format.bitsPerSample / 8);
                const int bytes = format.bitsPerSample / 8;
                for (int b = 0; b < bytes; ++b) {
                    // Stores the upper bytes with the lowest first. For 16 bits the shifts are 16
                    // and 24, so the peak becomes FF 3F, which is 0x3FFF; for 24 bits they are 8,
                    // 16 and 24.
                    sample[b] = static_cast<std::uint8_t>((s >> (32 - 8 * (bytes - b))) & 0xFF);
                }
                if (format.bitsPerSample == 8) {
                    // 8-bit PCM is unsigned with silence at 128, so this replaces the signed byte
                    // stored above: the peak's 0x3F becomes 63 + 128 = 191.
                    sample[0] = static_cast<std::uint8_t>((s >> 24) + 128);
                }
            }
        }
    };
    open.stream->setState(pd::KsState::Acquire);
    open.stream->setState(pd::KsState::Pause);
    // Filled and announced before Run, so the device has sound for its first period.
    fillPacket(0);
    pd::NtStatus status = output->setWritePacket(0, 0, 0);
    open.stream->setState(pd::KsState::Run);
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    std::uint32_t written = 0;
    std::uint32_t refused = pd::ntSuccess(status) ? 0 : 1;
    while (std::chrono::steady_clock::now() < end) {
        if (!event.wait(100)) {
            continue;
        }
        std::uint32_t count = 0;
        output->getPacketCount(&count);
        // The packet after the reported count is the next to fill. The samples must be in the
        // buffer before setWritePacket hands that packet over.
        fillPacket(count + 1);
        if (pd::ntSuccess(output->setWritePacket(count + 1, 0, 0))) {
            ++written;
        } else {
            ++refused;
        }
    }
    pd::KsAudioPresentationPosition position{};
    // Has to be asked while the stream is still open, since close stops it and frees its buffer.
    output->getOutputStreamPresentationPosition(&position);
    open.close();
    output->release();
    std::printf("rendered %u packets (%u refused), %llu frames presented\n", written, refused,
                static_cast<unsigned long long>(position.positionInBlocks));
    // Packet 0 is not part of this count, so success needs at least one packet accepted in the
    // loop; a duration too short for a notification is reported as a failure.
    if (written == 0) {
        *error = "the speaker accepted no packet";
        return false;
    }
    return true;
}

}  // namespace audiodriver::host
