/*
 * Plays a phone on a simulated USB bus with two parties at work: the handlers that answer the
 * host's USB calls, and a conversation thread that sends the phone's packets. A successful claim
 * of the screen-capture interface starts the thread; release, close and destruction tell it to
 * stop. Host bytes enter through onBulkOut, which cuts them into packets, records them, counts
 * "need" credits and wakes the thread, whose waits look at those records. mutex_ guards this
 * shared state, and each wait also watches stop_, so a stop ends it early.
 */
#include "tools/iphone_sim/SimulatedIphone.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <pthread.h>

#include "receivers/qtcapture/QtMessages.h"
#include "receivers/qtcapture/testing/DeviceMessages.h"

namespace tools::iphone {

namespace device = receivers::qtcapture::device;
namespace tag = receivers::qtcapture::tag;
using platform::usb::UsbError;
using receivers::qtcapture::MediaTime;

namespace {

// Packets past this number are no longer stored, but onBulkOut still takes need credits and skew
// values from them.
constexpr std::size_t kMaxRecordedPackets = 100000;
// 1 MiB; a longer length field is taken as garbage by onBulkOut.
constexpr std::size_t kMaxHostPacket = 1u << 20;
constexpr int kAudioFramesPerBuffer = 1024;
constexpr int kAudioBytesPerFrame = 4;

// Does no bounds check: the caller must make sure that four bytes exist from `at`. The bytes 1C 00
// 00 00 give 28.
std::uint32_t le32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint64_t le64(const Bytes& b, std::size_t at) {
    return static_cast<std::uint64_t>(le32(b, at)) |
           (static_cast<std::uint64_t>(le32(b, at + 4)) << 32);
}

// Packets begin with their length at 0 and their type at 4; a reply has the correlation id of its
// request at 8. The size test comes first because the reads need 16 bytes.
bool isReplyTo(const Bytes& packet, std::uint64_t correlation) {
    return packet.size() >= 16 && le32(packet, 4) == tag::kRply && le64(packet, 8) == correlation;
}

// A need packet is exactly 20 bytes, with its own type in the last four, after the general asyn
// type at 4.
bool isNeed(const Bytes& packet) {
    return packet.size() == 20 && le32(packet, 4) == tag::kAsyn && le32(packet, 16) == tag::kNeed;
}

}  // namespace

// Each frame is one 16-bit value written twice, for left and right: 0.5 seconds give 24000 frames,
// or 96000 bytes. A fraction of a frame is cut off.
Bytes pcmTone(double hz, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * 48000);
    Bytes pcm(frames * 4);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(
            std::lround(12000.0 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 48000.0)));
        std::memcpy(&pcm[i * 4], &v, 2);
        std::memcpy(&pcm[i * 4 + 2], &v, 2);
    }
    return pcm;
}

// The two flags are read from script_, not from the parameter, which has been moved from by then.
// This relies on script_ being declared before them in the class.
SimulatedIphone::SimulatedIphone(std::shared_ptr<platform::usb::SimulatedUsbBus> bus, Script script)
    : bus_(std::move(bus)),
      script_(std::move(script)),
      heldByDaemon_(script_.heldByDaemon),
      accessDenied_(script_.accessDenied) {
}

// The thread uses this object's members, so it must be told to stop and then joined before they go
// away. Destroying a std::thread that is still joinable would end the program.
SimulatedIphone::~SimulatedIphone() {
    stopConversation();
    stopQueueing();
    if (conversation_.joinable()) {
        conversation_.join();
    }
}

platform::usb::UsbDeviceInfo SimulatedIphone::identity() const {
    platform::usb::UsbDeviceInfo info;
    info.vendorId = 0x05AC;
    info.productId = 0x12A8;
    // These three indexes are the ones stringDescriptor answers.
    info.manufacturerIndex = 1;
    info.productIndex = 2;
    info.serialIndex = 3;
    return info;
}

std::vector<platform::usb::UsbConfigInfo> SimulatedIphone::configurations() const {
    using platform::usb::UsbAltSetting;
    using platform::usb::UsbConfigInfo;
    using platform::usb::UsbInterfaceInfo;
    UsbAltSetting ptp;
    ptp.interfaceNumber = 0;
    ptp.interfaceClass = 0x06;
    ptp.interfaceSubClass = 0x01;
    ptp.interfaceProtocol = 0x01;
    // Endpoint addresses with the top bit set (0x81, 0x83) are IN, the others OUT; type 0x02 is
    // bulk and 0x03 interrupt.
    ptp.endpoints = {{0x81, 0x02, 512}, {0x02, 0x02, 512}, {0x83, 0x03, 64}};
    UsbAltSetting mux;
    mux.interfaceNumber = 1;
    mux.interfaceClass = 0xFF;
    mux.interfaceSubClass = 0xFE;
    mux.interfaceProtocol = 0x02;
    mux.endpoints = {{0x84, 0x02, 512}, {0x04, 0x02, 512}};
    UsbConfigInfo normal;
    normal.configurationValue = 1;
    normal.interfaces = {UsbInterfaceInfo{{ptp}}, UsbInterfaceInfo{{mux}}};
    // The lock is for screenCaptureMode_, which onControlOut may change from another thread. The
    // normal configuration stays first in the list after the switch.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!screenCaptureMode_) {
        return {normal};
    }
    UsbAltSetting capture;
    capture.interfaceNumber = kScreenCaptureInterface;
    capture.interfaceClass = 0xFF;
    capture.interfaceSubClass = 0x2A;
    capture.interfaceProtocol = 0xFF;
    capture.endpoints = {{kInEndpoint, 0x02, 512}, {kOutEndpoint, 0x02, 512}};
    UsbConfigInfo withCapture;
    withCapture.configurationValue = kScreenCaptureConfig;
    withCapture.interfaces = {UsbInterfaceInfo{{ptp}}, UsbInterfaceInfo{{mux}},
                              UsbInterfaceInfo{{capture}}};
    return {normal, withCapture};
}

std::string SimulatedIphone::stringDescriptor(std::uint8_t index) const {
    switch (index) {
        case 1:
            return "Simulated";
        case 2:
            return "Simulated phone";
        case 3:
            return "00008030-0000SIM";
        default:
            return {};
    }
}

UsbError SimulatedIphone::onControlOut(const platform::usb::UsbControlSetup& setup,
                                       std::span<const std::uint8_t>) {
    if (setup.requestType != platform::usb::kRequestTypeVendorOut || setup.request != 0x52) {
        return UsbError::Pipe;
    }
    // Other indexes are accepted without effect. A repeated request with index 2 finds the mode
    // already set and causes no second re-enumeration.
    if (setup.index == 2) {
        bool switchMode = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            switchMode = !screenCaptureMode_;
            screenCaptureMode_ = true;
        }
        // Done after the lock is released: configurations() takes the same mutex, which is not
        // recursive, so a descriptor read during reenumerate would otherwise deadlock.
        if (switchMode) {
            bus_->reenumerate(*this, script_.reenumerationDelay);
        }
    }
    return UsbError::Ok;
}

UsbError SimulatedIphone::onOpen() {
    if (accessDenied_.load()) {
        refusedOpens_.fetch_add(1);
        return UsbError::Access;
    }
    return UsbError::Ok;
}

UsbError SimulatedIphone::onSetConfiguration(int configurationValue) {
    // While held, the base class is not called, so its configuration stays as it was.
    if (heldByDaemon_.load()) {
        busyAnswers_.fetch_add(1);
        return UsbError::Busy;
    }
    return SimulatedUsbDevice::onSetConfiguration(configurationValue);
}

UsbError SimulatedIphone::onClaimInterface(int number) {
    // Interface 1 is usbmux. The PTP interface 0 can still be claimed while the daemon holds the
    // phone.
    if (heldByDaemon_.load() && (number == 1 || number == kScreenCaptureInterface)) {
        busyAnswers_.fetch_add(1);
        return UsbError::Busy;
    }
    const UsbError error = SimulatedUsbDevice::onClaimInterface(number);
    if (error != UsbError::Ok || number != kScreenCaptureInterface) {
        return error;
    }
    // A former conversation may have been stopped but not joined, since release and close only
    // signal it. Assigning to a std::thread that is still joinable would end the program.
    if (conversation_.joinable()) {
        stopConversation();
        conversation_.join();
    }
    {
        // A half-received packet or unused credits of the last session must not leak into the new
        // one. Recorded packets, skews and the first failure are kept across claims.
        std::lock_guard<std::mutex> lock(mutex_);
        outBuffer_.clear();
        needCredits_ = 0;
    }
    // Cleared only after the old thread is joined, which might otherwise miss its stop, and before
    // the new one starts, which would otherwise quit at once.
    stop_.store(false);
    conversationDone_.store(false);
    conversation_ = std::thread([this] { converse(); });
    return UsbError::Ok;
}

// Does not wait for the thread to end; the next claim or the destructor joins it.
void SimulatedIphone::onReleaseInterface(int number) {
    if (number == kScreenCaptureInterface) {
        ++releases_;
        stopConversation();
        discardUnreadIn();
    }
}

void SimulatedIphone::onClosed() {
    ++closes_;
    stopConversation();
    discardUnreadIn();
}

void SimulatedIphone::stopConversation() {
    {
        // stop_ is atomic, yet it is set under the mutex: otherwise the change could fall between
        // a waiter's check of its condition and its sleep, and the wake-up would be lost.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_.store(true);
    }
    cond_.notify_all();
}

// Transfers need not match packets: one may hold several packets or only a part, so bytes collect
// in outBuffer_ until the length at the front is covered.
UsbError SimulatedIphone::onBulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> bytes) {
    if (endpoint != kOutEndpoint) {
        return UsbError::Pipe;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        outBuffer_.insert(outBuffer_.end(), bytes.begin(), bytes.end());
        while (outBuffer_.size() >= 4) {
            const std::uint32_t length = le32(outBuffer_, 0);
            // The length includes its own four bytes. After a bad one the next packet border is
            // unknown, so everything buffered is dropped; a length of 0 would also keep this loop
            // from advancing.
            if (length < 4 || length > kMaxHostPacket) {
                outBuffer_.clear();
                break;
            }
            if (outBuffer_.size() < length) {
                break;
            }
            Bytes packet(outBuffer_.begin(), outBuffer_.begin() + length);
            outBuffer_.erase(outBuffer_.begin(), outBuffer_.begin() + length);
            if (isNeed(packet)) {
                ++needCredits_;
            }
            // A skew answer has 28 bytes, with a 64-bit double at offset 20. Only ids that
            // streamClip has entered in skewRequests_ count, so other replies of that size are not
            // misread as skews.
            if (packet.size() == 28 && le32(packet, 4) == tag::kRply &&
                skewRequests_.count(le64(packet, 8)) != 0) {
                std::uint64_t bits = le64(packet, 20);
                double skew = 0;
                std::memcpy(&skew, &bits, sizeof(skew));
                skews_.push_back(skew);
            }
            // Comes last because the packet is moved away here.
            if (hostPackets_.size() < kMaxRecordedPackets) {
                hostPackets_.push_back(std::move(packet));
            }
        }
    }
    cond_.notify_all();
    return UsbError::Ok;
}

std::vector<Bytes> SimulatedIphone::hostPackets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hostPackets_;
}

std::string SimulatedIphone::failure() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

std::vector<double> SimulatedIphone::skewReplies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return skews_;
}

// Keeps the first reason only. Locks mutex_, so the caller must not hold it.
void SimulatedIphone::fail(const std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure_.empty()) {
        failure_ = why;
    }
}

// The index advances even if queueing fails, while bytesSent_ grows only for packets queued whole.
// A split packet of 29 bytes goes out as 14 and 15; a stop cuts the pause between them short, and
// the lock is released before the second part is queued.
bool SimulatedIphone::send(const Bytes& packet) {
    const int index = packetsSent_.fetch_add(1);
    bool queued = false;
    if (index == script_.splitPacket && packet.size() > 8) {
        const std::size_t half = packet.size() / 2;
        queued = queueIn(kInEndpoint, std::span<const std::uint8_t>(packet.data(), half), false);
        std::unique_lock<std::mutex> lock(mutex_);
        cond_.wait_for(lock, std::chrono::milliseconds(400), [&] { return stop_.load(); });
        lock.unlock();
        queued = queued && queueIn(kInEndpoint, std::span<const std::uint8_t>(
                                                    packet.data() + half, packet.size() - half));
    } else {
        queued = queueIn(kInEndpoint, packet);
    }
    if (queued) {
        bytesSent_.fetch_add(packet.size());
    }
    return queued;
}

// Counts host packets of whatever kind instead of matching ids. The count is taken before sending,
// so that a fast answer is not missed: with 1 packet recorded and 4 replies expected, it waits for
// 5. A stop also ends the wait, and the last test turns that into false.
bool SimulatedIphone::sendRequestAndWait(const Bytes& packet, std::size_t replies) {
    std::size_t before = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        before = hostPackets_.size();
    }
    if (!send(packet)) {
        return false;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    return cond_.wait_for(lock, script_.replyTimeout, [&] {
        return stop_.load() || hostPackets_.size() >= before + replies;
    }) && !stop_.load();
}

// audioFrame and videoFrame belong to the caller and run on over clips and loops, so timestamps
// keep rising. Returns false when stopped or when sending or waiting fails; true means the clip is
// through or the rotation point is reached.
bool SimulatedIphone::streamClip(const Clip& clip, int firstFrame, int& audioFrame, bool withFormat,
                                 std::chrono::steady_clock::time_point& start, int& videoFrame) {
    const Bytes avcC = device::avcC(clip.sps, clip.pps);
    const int totalAudioFrames = static_cast<int>(script_.pcm.size() / kAudioBytesPerFrame);
    for (std::size_t i = static_cast<std::size_t>(firstFrame); i < clip.frames.size(); ++i) {
        if (stopping()) {
            return false;
        }
        // Widened before multiplying, as int would overflow at the third picture. At 30 fps
        // picture 45 is due at 1500000000 ns. fps must not be 0.
        const std::int64_t videoNs =
            static_cast<std::int64_t>(videoFrame) * 1000000000 / script_.fps;
        if (script_.paced) {
            std::unique_lock<std::mutex> lock(mutex_);
            cond_.wait_until(lock, start + std::chrono::nanoseconds(videoNs),
                             [&] { return stop_.load(); });
        }
        // Sound up to the picture's time.
        while (audioFrame < totalAudioFrames &&
               static_cast<std::int64_t>(audioFrame) * 1000000000 / 48000 <= videoNs) {
            // At 30 fps picture 0 brings the buffer at 0, picture 1 (33.3 ms) the one at 1024
            // (21.3 ms), and picture 2 (66.7 ms) those at 2048 and 3072. The last buffer may be
            // shorter than 1024 frames.
            const int frames = std::min(kAudioFramesPerBuffer, totalAudioFrames - audioFrame);
            const auto pcm = std::span<const std::uint8_t>(
                script_.pcm.data() + static_cast<std::size_t>(audioFrame) * kAudioBytesPerFrame,
                static_cast<std::size_t>(frames) * kAudioBytesPerFrame);
            const Bytes opts = device::optsRecord(MediaTime{audioFrame, 48000, 1, 0});
            const Bytes sdat = device::audioSampleData(pcm);
            const Bytes buffer =
                audioBuffersSent_.load() == 0
                    ? device::sampleBuffer(
                          {device::audioFormatDescriptor(), opts,
                           device::sampleCountRecord(static_cast<std::uint32_t>(frames)), sdat})
                    : device::sampleBuffer({opts, sdat});
            if (!send(device::asynPacket(ids_.cwpaClock, tag::kEat, buffer))) {
                return false;
            }
            audioBuffersSent_.fetch_add(1);
            audioFrame += frames;
        }
        // One picture per "need" of the host.
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Credits add up, so needs sent ahead let as many pictures through without waiting.
            if (!cond_.wait_for(lock, script_.replyTimeout,
                                [&] { return stop_.load() || needCredits_ > 0; })) {
                // fail() locks mutex_ itself, so it must be released first.
                lock.unlock();
                fail("no need packet from the host");
                return false;
            }
            if (stop_.load()) {
                return false;
            }
            --needCredits_;
        }
        const ClipFrame& frame = clip.frames[i];
        const Bytes opts = device::optsRecord(MediaTime{videoNs, 1000000000, 1, 0});
        const Bytes sdat = device::videoSampleData(frame.units);
        const Bytes buffer =
            withFormat && i == static_cast<std::size_t>(firstFrame)
                ? device::sampleBuffer(
                      {device::videoFormatDescriptor(static_cast<std::uint32_t>(clip.width),
                                                     static_cast<std::uint32_t>(clip.height), avcC),
                       device::sampleCountRecord(1), opts, sdat})
                : device::sampleBuffer({device::sampleCountRecord(1), opts, sdat});
        if (!send(device::asynPacket(ids_.cvrpClock, tag::kFeed, buffer))) {
            return false;
        }
        framesSent_.fetch_add(1);
        ++videoFrame;
        if (videoFrame % script_.fps == 0) {
            const std::uint64_t id = correlation(nextCorrelation_++);
            {
                // Registered before sending, since the answer can reach onBulkOut before send
                // returns.
                std::lock_guard<std::mutex> lock(mutex_);
                skewRequests_.insert(id);
            }
            if (!send(device::syncPacket(tag::kSkew, ids_.cwpaClock, id))) {
                return false;
            }
        }
        // Comparing addresses limits the early exit to the main clip; the rotated clip plays to
        // its end.
        if (script_.rotateAfterFrame >= 0 && videoFrame == script_.rotateAfterFrame &&
            &clip == &script_.clip && !script_.rotatedClip.empty()) {
            return true;
        }
    }
    return true;
}

// Searches all recorded packets, so a reply that came before this call is found too.
bool SimulatedIphone::waitForReply(std::uint64_t correlation) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool answered = cond_.wait_for(lock, script_.replyTimeout, [&] {
        return stop_.load() ||
               std::any_of(hostPackets_.begin(), hostPackets_.end(),
                           [&](const Bytes& p) { return isReplyTo(p, correlation); });
    });
    return answered && !stop_.load();
}

void SimulatedIphone::converse() {
    pthread_setname_np(pthread_self(), "iphone-sim");
    // Sets the flag on every way out of this function, the early returns included.
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag.store(true); }
    } done{conversationDone_};

    struct Step {
        // `what` names the step in the failure text; `replies` is how many host packets must
        // arrive before the next step.
        const char* what;
        Bytes request;
        std::size_t replies;
    };
    Bytes afmtPayload;
    {
        receivers::qtcapture::RecordWriter w(afmtPayload);
        const std::size_t dict = w.begin(tag::kDict);
        const std::size_t entry = w.begin(tag::kKeyv);
        w.stringKey("SampleRate");
        w.float64Value(48000.0);
        // Nested records are closed from the inside out, the entry before the dictionary that
        // holds it.
        w.end(entry);
        w.end(dict);
    }
    const Step steps[] = {
        {"ping", receivers::qtcapture::pingPacket(), 1},
        {"cwpa", device::syncPacketWith(tag::kCwpa, 1, correlation(1), ids_.cwpaClock), 4},
        {"cvrp", device::syncPacketWith(tag::kCvrp, 1, correlation(2), ids_.cvrpClock), 2},
        {"clok", device::syncPacket(tag::kClok, ids_.clokClock, correlation(3)), 1},
        {"time", device::syncPacket(tag::kTime, ids_.clokClock, correlation(4)), 1},
        {"afmt", device::syncPacket(tag::kAfmt, ids_.cwpaClock, correlation(5), afmtPayload), 1},
        {"go!", device::syncPacket(tag::kGo, ids_.cvrpClock, correlation(6)), 1},
    };
    for (const Step& step : steps) {
        if (!sendRequestAndWait(step.request, step.replies)) {
            // Being stopped by the host or the destructor is not a failure, so only a missing
            // answer or a refused send is noted.
            if (!stopping()) {
                fail(std::string("no answer to ") + step.what);
            }
            return;
        }
    }
    // The handshake used ids 1 to 6. Setting this here gives each new conversation the same
    // numbering.
    nextCorrelation_ = 7;

    auto start = std::chrono::steady_clock::now();
    int audioFrame = 0;
    int videoFrame = 0;
    bool rotated = false;
    // With loops at 0 only a stop, a failure or the rotation ends this. The format descriptor goes
    // out on the first pass only.
    for (int loop = 0; script_.loops == 0 || loop < script_.loops; ++loop) {
        if (!streamClip(script_.clip, 0, audioFrame, loop == 0, start, videoFrame)) {
            return;
        }
        // videoFrame counts over all passes: with a 30-frame clip, 2 loops and rotation after 45,
        // the second pass breaks off after 15 pictures. The rotated clip then plays once, with its
        // own format descriptor, and ends the loop.
        if (!rotated && !script_.rotatedClip.empty() && videoFrame == script_.rotateAfterFrame) {
            rotated = true;
            if (!streamClip(script_.rotatedClip, 0, audioFrame, true, start, videoFrame)) {
                return;
            }
            break;
        }
    }
    const std::uint64_t stopId = correlation(nextCorrelation_++);
    // Matches the id instead of counting packets, because need packets may still be coming in and
    // would pass for the answer.
    if (!send(device::syncPacket(tag::kStop, ids_.cvrpClock, stopId)) || !waitForReply(stopId)) {
        if (!stopping()) {
            fail("no answer to stop");
        }
        return;
    }
    switch (script_.ending) {
        case Script::Ending::Silence:
            return;
        case Script::Ending::Unplug:
            // Runs on the conversation thread, after the host has answered the stop.
            bus_->detach(*this);
            return;
        case Script::Ending::KeepAlive:
            while (!stopping()) {
                if (!send(receivers::qtcapture::pingPacket())) {
                    return;
                }
                // Taken after the ping and released at the end of each round, so the lock is not
                // held while sending. A stop cuts the one-second pause short.
                std::unique_lock<std::mutex> lock(mutex_);
                cond_.wait_for(lock, std::chrono::seconds(1), [&] { return stop_.load(); });
            }
            return;
    }
}

}  // namespace tools::iphone
