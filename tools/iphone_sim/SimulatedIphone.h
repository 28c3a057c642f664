#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/SimulatedUsbDevice.h"
#include "tools/phoneclip/AnnexBClip.h"

// A simulated iPhone on a SimulatedUsbBus: plays the phone's side of the
// QuickTime screen-capture protocol over USB, from an H.264 clip and 48 kHz
// 16-bit stereo PCM.
//
// Enumeration: 05AC:12A8 with one configuration (a PTP and a usbmux
// interface). Vendor request 0x52 with index 2 makes it re-enumerate after
// `reenumerationDelay` with a second configuration (value 5) holding the
// screen-capture interface (class 0xFF, subclass 0x2A; bulk IN 0x86 first,
// bulk OUT 0x05 second); index 0 is accepted and changes nothing. It stays
// in that mode until it is unplugged.
//
// Conversation, started when the host claims the screen-capture interface:
// ping (and wait for the host's), then the requests cwpa, cvrp, clok, time,
// afmt and go! (each awaiting its answer), then the stream: "feed" buffers
// (the first with the video format descriptor and its avcC) as the host's
// "need" packets allow, "eat!" buffers of 1024 frames (the first with the
// audio format descriptor), a "skew" request every second; with a rotated
// clip, the stream switches to it after `rotateAfterFrame` frames with a
// descriptor of the swapped size. At the end: "stop", then per `ending`.
// Every packet the host sends is recorded.
//
// Threads: the conversation runs on its own thread ("iphone-sim"); request
// handlers only record and signal. Public calls from any thread.
namespace tools::iphone {

using Bytes = std::vector<std::uint8_t>;
// SPS and PPS travel in the format descriptor, not with the pictures.
using clip::Clip;
using clip::ClipFrame;
using clip::clipFromAnnexB;

// `seconds` of a sine of `hz` as 48 kHz 16-bit stereo PCM (the phone's
// sound format), at about a third of full scale.
Bytes pcmTone(double hz, double seconds);

struct Script {
    Clip clip;
    Clip rotatedClip;  // optional: sent after rotateAfterFrame frames
    int rotateAfterFrame = -1;
    int fps = 30;
    Bytes pcm;          // 48 kHz 16-bit stereo, sent alongside the video
    bool paced = true;  // false: as fast as the host takes it
    int loops = 1;      // times the clip is sent (0: until stopped)
    enum class Ending { Silence, Unplug, KeepAlive } ending = Ending::Silence;
    std::chrono::milliseconds reenumerationDelay{200};
    std::chrono::milliseconds replyTimeout{10000};
    // Test aids: the n-th packet the phone sends (counted from 0) is queued
    // in two parts 400 ms apart, the first without ending its USB transfer,
    // so a host read runs into its time-out in the middle of the packet.
    int splitPacket = -1;
    // Test aids, both changeable later (setHeldByDaemon, setAccessDenied):
    // a daemon on the host holds the phone (as the system's usbmuxd does):
    // claims of its usbmux and screen-capture interfaces and configuration
    // changes answer Busy; this user may not open the phone's node (opens
    // answer Access).
    bool heldByDaemon = false;
    bool accessDenied = false;
};

struct SyncIds {
    std::uint64_t cwpaClock = 0x11110000ull;  // X of cwpa
    std::uint64_t cvrpClock = 0x22220000ull;  // X of cvrp
    std::uint64_t clokClock = 0x33330000ull;  // R of clok
};

class SimulatedIphone : public platform::usb::SimulatedUsbDevice {
public:
    static constexpr std::uint8_t kInEndpoint = 0x86;
    static constexpr std::uint8_t kOutEndpoint = 0x05;
    static constexpr int kScreenCaptureConfig = 5;
    static constexpr int kScreenCaptureInterface = 2;
    static constexpr std::uint64_t kCorrelationBase = 0x0102030405060700ull;

    SimulatedIphone(std::shared_ptr<platform::usb::SimulatedUsbBus> bus, Script script);
    ~SimulatedIphone() override;

    // SimulatedUsbDevice
    platform::usb::UsbDeviceInfo identity() const override;
    std::vector<platform::usb::UsbConfigInfo> configurations() const override;
    std::string stringDescriptor(std::uint8_t index) const override;
    platform::usb::UsbError onControlOut(const platform::usb::UsbControlSetup& setup,
                                         std::span<const std::uint8_t> data) override;
    platform::usb::UsbError onClaimInterface(int interfaceNumber) override;
    void onReleaseInterface(int interfaceNumber) override;
    void onClosed() override;
    platform::usb::UsbError onOpen() override;
    platform::usb::UsbError onSetConfiguration(int configurationValue) override;
    platform::usb::UsbError onBulkOut(std::uint8_t endpoint,
                                      std::span<const std::uint8_t> bytes) override;

    // Ends the conversation (the thread stops sending).
    void stopConversation();
    // See Script.
    void setHeldByDaemon(bool held) { heldByDaemon_.store(held); }
    void setAccessDenied(bool denied) { accessDenied_.store(denied); }
    int refusedOpens() const { return refusedOpens_.load(); }
    int busyAnswers() const { return busyAnswers_.load(); }

    // What happened so far.
    std::vector<Bytes> hostPackets() const;
    // The correlation id the phone gives its n-th request (cwpa is 1).
    static std::uint64_t correlation(int n) {
        return kCorrelationBase + static_cast<std::uint64_t>(n);
    }
    const SyncIds& syncIds() const { return ids_; }
    int framesSent() const { return framesSent_.load(); }
    int audioBuffersSent() const { return audioBuffersSent_.load(); }
    int packetsSent() const { return packetsSent_.load(); }
    std::uint64_t bytesSent() const { return bytesSent_.load(); }
    int interfaceReleases() const { return releases_.load(); }
    int closes() const { return closes_.load(); }
    bool conversationDone() const { return conversationDone_.load(); }
    // Non-empty when the conversation failed (a reply did not come).
    std::string failure() const;
    // Skew values the host answered with.
    std::vector<double> skewReplies() const;

private:
    void converse();
    bool send(const Bytes& packet);
    bool waitForReply(std::uint64_t correlation);
    bool sendRequestAndWait(const Bytes& packet, std::size_t replies);
    bool streamClip(const Clip& clip, int firstFrame, int& audioFrame, bool withFormat,
                    std::chrono::steady_clock::time_point& start, int& videoFrame);
    void fail(const std::string& why);
    bool stopping() const { return stop_.load(); }

    std::shared_ptr<platform::usb::SimulatedUsbBus> bus_;
    const Script script_;
    const SyncIds ids_;

    mutable std::mutex mutex_;  // guards the fields below
    mutable std::condition_variable cond_;
    bool screenCaptureMode_ = false;
    std::vector<Bytes> hostPackets_;
    Bytes outBuffer_;  // host bytes not yet a whole packet
    int needCredits_ = 0;
    std::string failure_;
    std::vector<double> skews_;
    std::set<std::uint64_t> skewRequests_;

    std::thread conversation_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> conversationDone_{false};
    std::atomic<int> framesSent_{0};
    std::atomic<int> audioBuffersSent_{0};
    std::atomic<int> packetsSent_{0};
    std::atomic<std::uint64_t> bytesSent_{0};
    std::atomic<int> releases_{0};
    std::atomic<int> closes_{0};
    std::atomic<bool> heldByDaemon_{false};
    std::atomic<bool> accessDenied_{false};
    std::atomic<int> refusedOpens_{0};
    std::atomic<int> busyAnswers_{0};
    int nextCorrelation_ = 1;  // conversation thread only
};

}  // namespace tools::iphone
