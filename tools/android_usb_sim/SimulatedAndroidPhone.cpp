/*
 * Plays the phone's side of a cast on a simulated USB bus. Control requests are recorded and
 * answered, and the start request turns the phone into an accessory by re-enumerating it with
 * other ids and interfaces. Claiming interface 0 then starts a thread that sends the handshake,
 * pictures and audio as length-prefixed records cut into bulk writes. The handlers and that thread
 * share atomic flags and counters, while mutex_ guards the recorded requests and the audio and
 * access flags. Releasing or closing only asks the thread to stop; the next claim or the
 * destructor joins it.
 */
#include "tools/android_usb_sim/SimulatedAndroidPhone.h"

#include <algorithm>
#include <string>

#include <pthread.h>

namespace tools::android {

using platform::usb::UsbError;

namespace {

constexpr std::uint32_t kSps = 1;
constexpr std::uint32_t kPps = 2;
constexpr std::uint32_t kVideoFrame = 3;
constexpr std::uint32_t kDeviceGeometry = 4;
constexpr std::uint32_t kAudioFrame = 5;

constexpr std::uint8_t kGetProtocol = 51;
constexpr std::uint8_t kSendString = 52;
constexpr std::uint8_t kStartAccessory = 53;
constexpr std::uint8_t kSetAudioMode = 58;

// Together these give each AAC frame its time: frame 1 is due at 1024 * 1000000 / 44100 = 23219
// us.
constexpr std::int64_t kAudioFrameSamples = 1024;
constexpr std::int64_t kAudioRateHz = 44100;

// Appends the low `bytes` bytes of the value, lowest first, whatever the machine's own byte order:
// 0x2D00 in 2 bytes becomes 00 2D.
void putLe(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Attributes 0x02 mean a bulk endpoint, and bit 0x80 of the address marks the IN direction.
platform::usb::UsbEndpointInfo bulk(std::uint8_t address) {
    return {address, 0x02, 512};
}

}  // namespace

// The header is 16 bytes, little-endian: type (4), payload length (4), timestamp (8). The length
// leaves the header out, so a 5-byte payload makes a 21-byte record with length 5.
Bytes appRecord(std::uint32_t type, const Bytes& payload, std::int64_t timestampUs) {
    Bytes out;
    out.reserve(16 + payload.size());
    putLe(out, type, 4);
    putLe(out, static_cast<std::uint32_t>(payload.size()), 4);
    putLe(out, static_cast<std::uint64_t>(timestampUs), 8);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes framePayload(const clip::ClipFrame& frame) {
    Bytes out;
    for (std::size_t i = 0; i < frame.units.size(); ++i) {
        if (i > 0) {
            out.insert(out.end(), {0, 0, 0, 1});
        }
        out.insert(out.end(), frame.units[i].begin(), frame.units[i].end());
    }
    return out;
}

// Cuts from the front, so only the last write can be short: 40000 bytes become 16384, 16384 and
// 7232. An empty record gives no writes.
std::vector<Bytes> splitWrites(const Bytes& record) {
    std::vector<Bytes> writes;
    for (std::size_t at = 0; at < record.size(); at += SimulatedAndroidPhone::kWriteBytes) {
        const std::size_t end = std::min(record.size(), at + SimulatedAndroidPhone::kWriteBytes);
        writes.emplace_back(record.begin() + static_cast<std::ptrdiff_t>(at),
                            record.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return writes;
}

SimulatedAndroidPhone::SimulatedAndroidPhone(std::shared_ptr<platform::usb::SimulatedUsbBus> bus,
                                             Script script)
    : bus_(std::move(bus)), script_(std::move(script)) {
}

// The stream thread uses this object's members, so it must have ended before they go. Both stop
// requests come before the join, which would otherwise wait for the whole stream, without end when
// loops is 0.
SimulatedAndroidPhone::~SimulatedAndroidPhone() {
    stopStream();
    stopQueueing();
    if (stream_.joinable()) {
        stream_.join();
    }
}

// Takes mutex_, which is not recursive, so neither this nor identity() may be called with the lock
// held.
std::uint16_t SimulatedAndroidPhone::accessoryProductId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::uint16_t>(kAccessoryProductId + (audioRequested_ ? 4 : 0) +
                                      (script_.debugging ? 1 : 0));
}

platform::usb::UsbDeviceInfo SimulatedAndroidPhone::identity() const {
    platform::usb::UsbDeviceInfo info;
    if (accessoryMode_.load()) {
        info.vendorId = kAccessoryVendorId;
        info.productId = accessoryProductId();
    } else {
        info.vendorId = script_.vendorId;
        info.productId = script_.productId;
    }
    info.configurationCount = 1;
    info.manufacturerIndex = 1;
    info.productIndex = 2;
    return info;
}

std::vector<platform::usb::UsbConfigInfo> SimulatedAndroidPhone::configurations() const {
    platform::usb::UsbConfigInfo config;
    config.configurationValue = 1;
    if (!accessoryMode_.load()) {
        platform::usb::UsbAltSetting mtp;
        mtp.interfaceNumber = 0;
        mtp.interfaceClass = 0x06;
        mtp.interfaceSubClass = 0x01;
        mtp.interfaceProtocol = 0x01;
        // The third endpoint is an interrupt IN endpoint (attributes 0x03) with packets of up to
        // 28 bytes.
        mtp.endpoints = {bulk(0x81), bulk(0x01), {0x82, 0x03, 28}};
        config.interfaces = {{{mtp}}};
        return {config};
    }
    platform::usb::UsbAltSetting accessory;
    accessory.interfaceNumber = kAccessoryInterface;
    accessory.interfaceClass = 0xFF;
    accessory.interfaceSubClass = 0xFF;
    accessory.endpoints = {bulk(kInEndpoint), bulk(kOutEndpoint)};
    config.interfaces.push_back({{accessory}});
    // Interface numbers stay consecutive whichever functions are present: audio control is 2 after
    // the debugging interface, but 1 without it.
    std::uint8_t next = 1;
    if (script_.debugging) {
        platform::usb::UsbAltSetting adb;
        adb.interfaceNumber = next++;
        adb.interfaceClass = 0xFF;
        adb.interfaceSubClass = 0x42;
        adb.interfaceProtocol = 0x01;
        adb.endpoints = {bulk(0x82), bulk(0x02)};
        config.interfaces.push_back({{adb}});
    }
    bool audio = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        audio = audioRequested_;
    }
    if (audio) {
        platform::usb::UsbAltSetting control;
        control.interfaceNumber = next++;
        control.interfaceClass = 0x01;
        control.interfaceSubClass = 0x01;
        platform::usb::UsbAltSetting idle;
        idle.interfaceNumber = next;
        idle.interfaceClass = 0x01;
        idle.interfaceSubClass = 0x02;
        // Both settings belong to one interface number. Setting 0 has no endpoint, and only
        // setting 1 carries the isochronous one (attributes 0x05).
        platform::usb::UsbAltSetting streaming = idle;
        streaming.alternateSetting = 1;
        streaming.endpoints = {{0x83, 0x05, 192}};
        config.interfaces.push_back({{control}});
        config.interfaces.push_back({{idle, streaming}});
    }
    return {config};
}

// The indexes match manufacturerIndex and productIndex in identity(); any other index yields an
// empty string.
std::string SimulatedAndroidPhone::stringDescriptor(std::uint8_t index) const {
    switch (index) {
        case 1:
            return "Simulated Phones";
        case 2:
            return accessoryMode_.load() ? "Android Accessory Interface" : "Simulated Phone";
        default:
            return {};
    }
}

// The refusal is chosen by the current mode, but there is a single grant: once given, it covers
// both modes and is not taken back.
UsbError SimulatedAndroidPhone::onOpen() {
    const bool denied =
        accessoryMode_.load() ? script_.accessoryAccessDenied : script_.normalAccessDenied;
    std::lock_guard<std::mutex> lock(mutex_);
    if (denied && !accessGranted_) {
        ++refusedOpens_;
        return UsbError::Access;
    }
    return UsbError::Ok;
}

void SimulatedAndroidPhone::grantAccess() {
    std::lock_guard<std::mutex> lock(mutex_);
    accessGranted_ = true;
}

platform::usb::UsbTransferResult SimulatedAndroidPhone::onControlIn(
    const platform::usb::UsbControlSetup& setup, std::vector<std::uint8_t>& data,
    std::size_t maxLength) {
    {
        // Recorded before the checks, so controlRequests() also shows the requests that are
        // refused below.
        std::lock_guard<std::mutex> lock(mutex_);
        controls_.push_back({setup.requestType, setup.request, setup.value, setup.index, {}});
    }
    if (setup.requestType != platform::usb::kRequestTypeVendorIn || setup.request != kGetProtocol ||
        maxLength < 2) {
        return {UsbError::Pipe, 0};
    }
    // The version goes out low byte first, so version 2 is sent as 02 00; a host buffer under 2
    // bytes was refused above.
    data = {static_cast<std::uint8_t>(kProtocolVersion & 0xFF),
            static_cast<std::uint8_t>(kProtocolVersion >> 8)};
    return {UsbError::Ok, data.size()};
}

UsbError SimulatedAndroidPhone::onControlOut(const platform::usb::UsbControlSetup& setup,
                                             std::span<const std::uint8_t> data) {
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        controls_.push_back({setup.requestType,
                             setup.request,
                             setup.value,
                             setup.index,
                             {data.begin(), data.end()}});
        if (setup.requestType != platform::usb::kRequestTypeVendorOut) {
            return UsbError::Pipe;
        }
        switch (setup.request) {
            case kSendString:
                // String indexes 0 to 5 are accepted, one for each of the six identity strings;
                // the text itself is kept only in controls_.
                return setup.index <= 5 ? UsbError::Ok : UsbError::Pipe;
            case kSetAudioMode:
                // The last request counts: value 1 asks for audio and any other value withdraws
                // it. It changes the product id and interfaces reported in accessory mode.
                audioRequested_ = setup.value == 1;
                return UsbError::Ok;
            case kStartAccessory:
                // A phone that ignores the request, or is already an accessory, still answers Ok;
                // the host can tell only by no re-enumeration following.
                start = !script_.ignoresStart && !accessoryMode_.load();
                break;
            default:
                return UsbError::Pipe;
        }
    }
    if (start) {
        // The mode changes before the bus is told, so that the returning phone reports its
        // accessory ids and interfaces. The lock is already released here, because identity() and
        // configurations() take it themselves.
        accessoryMode_.store(true);
        bus_->reenumerate(*this, script_.reenumerationDelay);
    }
    return UsbError::Ok;
}

UsbError SimulatedAndroidPhone::onClaimInterface(int number) {
    // The system configures a phone when it enumerates, so its one
    // configuration is active whether or not the host set it.
    bool exists = false;
    const std::vector<platform::usb::UsbConfigInfo> configs = configurations();
    for (const platform::usb::UsbInterfaceInfo& iface : configs.front().interfaces) {
        exists = exists || iface.altSettings.front().interfaceNumber == number;
    }
    if (!exists) {
        return UsbError::NotFound;
    }
    if (!accessoryMode_.load() || number != kAccessoryInterface) {
        return UsbError::Ok;
    }
    ++claims_;
    // A finished thread stays joinable until joined, and assigning to a joinable std::thread ends
    // the program. The flags are cleared only after the join, or the old thread could miss its
    // stop request.
    if (stream_.joinable()) {
        stopStream();
        stream_.join();
    }
    stop_.store(false);
    streamDone_.store(false);
    stream_ = std::thread([this] { runStream(); });
    return UsbError::Ok;
}

// Only signals the thread and does not wait for it, so streamDone() may turn true a little later.
void SimulatedAndroidPhone::onReleaseInterface(int number) {
    if (accessoryMode_.load() && number == kAccessoryInterface) {
        ++releases_;
        stopStream();
        discardUnreadIn();
    }
}

void SimulatedAndroidPhone::onClosed() {
    ++closes_;
    if (accessoryMode_.load()) {
        stopStream();
        discardUnreadIn();
    }
}

UsbError SimulatedAndroidPhone::onBulkOut(std::uint8_t, std::span<const std::uint8_t> bytes) {
    hostBulkOut_ += bytes.size();
    return UsbError::Ok;
}

// The flag is set under mutex_ so that a thread in waitUntil() cannot test it, miss the
// notification and then sleep on to its deadline.
void SimulatedAndroidPhone::stopStream() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_.store(true);
    }
    cond_.notify_all();
}

std::vector<ControlRequest> SimulatedAndroidPhone::controlRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return controls_;
}

// Returns false when the bound passes first. A stream that was never started also counts as not
// done.
bool SimulatedAndroidPhone::waitStreamDone(std::chrono::milliseconds bound) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return cond_.wait_for(lock, bound, [&] { return streamDone_.load(); });
}

// Sleeps until `when` and returns true, or returns false as soon as a stop is asked for. A time
// already past returns at once, so a late stream catches up without pausing.
bool SimulatedAndroidPhone::waitUntil(std::chrono::steady_clock::time_point when) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !cond_.wait_until(lock, when, [&] { return stop_.load(); });
}

// Checks for a stop before each write, so a stop can leave a record partly sent. The counters
// cover only writes that were queued.
bool SimulatedAndroidPhone::send(const Bytes& record) {
    for (const Bytes& write : splitWrites(record)) {
        if (stopping() || !queueIn(kInEndpoint, write, true)) {
            return false;
        }
        ++writesSent_;
        bytesSent_ += write.size();
    }
    return true;
}

// Sends the first half, rounded up, of the writes: 2 of 3, or 1 of 2. A record of one write is cut
// to half its bytes instead. The result is always false, which makes runStream() end without
// counting the picture or applying the script's ending.
bool SimulatedAndroidPhone::sendFrameStopping(const Bytes& record, bool vanish) {
    const std::vector<Bytes> writes = splitWrites(record);
    std::vector<Bytes> part;
    if (writes.size() >= 2) {
        part.assign(writes.begin(),
                    writes.begin() + static_cast<std::ptrdiff_t>((writes.size() + 1) / 2));
    } else {
        part.emplace_back(record.begin(),
                          record.begin() + static_cast<std::ptrdiff_t>(record.size() / 2));
    }
    for (const Bytes& write : part) {
        if (!queueIn(kInEndpoint, write, true)) {
            return false;
        }
        ++writesSent_;
        bytesSent_ += write.size();
    }
    if (vanish) {
        // Once the host has taken what was sent, the phone leaves the bus.
        while (!stopping() && unreadInBytes() > 0) {
            waitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
        }
        bus_->detach(*this);
    }
    return false;
}

void SimulatedAndroidPhone::runStream() {
    pthread_setname_np(pthread_self(), "aoa-sim");
    const clip::Clip& clip = script_.clip;
    bool ok = true;
    if (!script_.skipHandshake) {
        const std::string geometry = !script_.geometryJson.empty()
                                         ? script_.geometryJson
                                         : "{\"deviceWidth\":" + std::to_string(clip.width) +
                                               ",\"deviceHeight\":" + std::to_string(clip.height) +
                                               "}";
        // The && chain stops at the first record that fails, and `ok` then skips everything up to
        // the end of the stream.
        ok = send(appRecord(kSps, clip.sps, 0)) && send(appRecord(kPps, clip.pps, 0)) &&
             send(appRecord(kDeviceGeometry, Bytes(geometry.begin(), geometry.end()), 0));
    }
    for (std::size_t i = 0; ok && i < script_.extraRecords.size(); ++i) {
        ok = send(script_.extraRecords[i]);
    }
    // The clock starts after the handshake and extra records, so the time they take does not make
    // the first picture late.
    const auto start = std::chrono::steady_clock::now();
    const int fps = std::max(1, script_.fps);
    std::int64_t audioIndex = 0;
    std::int64_t frameIndex = 0;
    // An empty clip must not enter the loop, since with loops at 0 it would spin forever without
    // sending.
    for (int loop = 0; ok && !clip.empty() && (script_.loops == 0 || loop < script_.loops);
         ++loop) {
        for (const clip::ClipFrame& frame : clip.frames) {
            // frameIndex runs on across loops, so timestamps keep rising when the clip repeats.
            // Computing from the index avoids adding up rounding: at 30 fps, pictures 1 and 3 are
            // at 33333 and 100000 us.
            const std::int64_t ptsUs = frameIndex * 1000000 / fps;
            if (script_.paced && !waitUntil(start + std::chrono::microseconds(ptsUs))) {
                ok = false;
                break;
            }
            // Sends the audio due up to this picture, ahead of it. At 30 fps, picture 0 is
            // preceded by audio frame 0, and picture 1 (33333 us) by frame 1 (23219 us), while
            // frame 2 (46439 us) waits. The list repeats from its start when it runs out.
            while (!script_.audio.empty() &&
                   audioIndex * kAudioFrameSamples * 1000000 / kAudioRateHz <= ptsUs) {
                const Bytes& aac =
                    script_.audio[static_cast<std::size_t>(audioIndex) % script_.audio.size()];
                if (!send(appRecord(kAudioFrame, aac,
                                    audioIndex * kAudioFrameSamples * 1000000 / kAudioRateHz))) {
                    ok = false;
                    break;
                }
                ++audioIndex;
                ++audioFramesSent_;
            }
            if (!ok) {
                break;
            }
            const Bytes record = appRecord(kVideoFrame, framePayload(frame), ptsUs);
            if (frameIndex == script_.stallAtFrame || frameIndex == script_.vanishAtFrame) {
                ok = sendFrameStopping(record, frameIndex == script_.vanishAtFrame);
                break;
            }
            if (!send(record)) {
                ok = false;
                break;
            }
            ++frameIndex;
            ++framesSent_;
        }
    }
    if (ok && script_.ending == Script::Ending::Unplug) {
        // Lets the host read what is queued before the unplugging, looking every 5 ms; a stop
        // request ends the wait early.
        while (!stopping() && unreadInBytes() > 0) {
            waitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
        }
        bus_->detach(*this);
    }
    {
        // Set under mutex_ so that waitStreamDone() cannot miss the wake-up. This is reached on
        // every way out of the stream, stalls and stops included.
        std::lock_guard<std::mutex> lock(mutex_);
        streamDone_.store(true);
    }
    cond_.notify_all();
}

}  // namespace tools::android
