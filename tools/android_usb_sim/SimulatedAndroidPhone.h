#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/SimulatedUsbDevice.h"
#include "tools/phoneclip/AnnexBClip.h"

// A simulated Android phone on a SimulatedUsbBus: plays the phone's side of
// the accessory protocol and of the phone app's USB stream, from an H.264
// clip and AAC frames.
//
// Normal mode: the phone's own ids (default 18D1:4EE1), one MTP interface.
// It answers "get protocol" (vendor IN request 51) with version 2, takes the
// six identity strings (52), the audio-mode request (58) and "start
// accessory" (53), on which it re-enumerates after `reenumerationDelay` as
// 18D1:2D00 plus 4 when the host asked for audio, plus 1 when USB debugging
// is on (2D04 for accessory with audio, 2D05 with debugging too).
//
// Its one configuration is active from the moment it enumerates.
// Accessory mode: interface 0 (class 0xFF) with bulk IN 0x81 and bulk OUT
// 0x01, then the debugging interface and the audio interfaces when present.
// Once the host claims interface 0 the phone streams: SPS, PPS and its
// screen size, each a record of its own, then the script's extra records,
// then the clip's pictures (each access unit a VideoFrame record, its NAL
// units joined by start codes) with the AAC frames due by each picture's
// time. Every record goes out in writes of at most 16384 bytes, each one USB
// transfer of its own, so one host read of 16385 bytes takes one write.
//
// Threads: the stream runs on its own thread ("aoa-sim"); request handlers
// only record and signal. Public calls from any thread.
namespace tools::android {

using Bytes = std::vector<std::uint8_t>;

struct Script {
    std::uint16_t vendorId = 0x18D1;
    std::uint16_t productId = 0x4EE1;
    bool debugging = false;     // USB debugging on: the accessory ids gain the debugging bit
    bool ignoresStart = false;  // an old phone: "start accessory" changes nothing
    clip::Clip clip;            // the screen size is the clip's
    int fps = 30;
    int loops = 1;                    // times the clip is sent (0: until stopped)
    bool paced = true;                // false: as fast as the host reads
    std::vector<Bytes> audio;         // AAC frames (1024 samples at 44.1 kHz each), sent in turn
    std::string geometryJson;         // empty: {"deviceWidth":W,"deviceHeight":H} of the clip
    std::vector<Bytes> extraRecords;  // whole records, sent after the handshake
    bool skipHandshake = false;       // test aid: no SPS, PPS or screen size first
    enum class Ending { Silence, Unplug } ending = Ending::Silence;
    std::chrono::milliseconds reenumerationDelay{200};
    // Test aids: in picture n (counted over all loops) only the first half of
    // its writes go out (at least one; half the bytes of a single write),
    // then the phone stalls (sends nothing more) or vanishes (is unplugged).
    int stallAtFrame = -1;
    int vanishAtFrame = -1;
    // Opening the phone is refused (Access) in this mode until
    // grantAccess() is called: a device node the user may not open yet.
    bool normalAccessDenied = false;
    bool accessoryAccessDenied = false;
};

// One control transfer the host made.
struct ControlRequest {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    Bytes data;  // OUT: the host's bytes
    bool operator==(const ControlRequest&) const = default;
};

// A phone app record: header and payload.
Bytes appRecord(std::uint32_t type, const Bytes& payload, std::int64_t timestampUs);
// The VideoFrame payload of a picture: its NAL units joined by start codes,
// without a leading one.
Bytes framePayload(const clip::ClipFrame& frame);
// A record's writes (at most 16384 bytes each).
std::vector<Bytes> splitWrites(const Bytes& record);

class SimulatedAndroidPhone : public platform::usb::SimulatedUsbDevice {
public:
    static constexpr std::uint16_t kAccessoryVendorId = 0x18D1;
    static constexpr std::uint16_t kAccessoryProductId = 0x2D00;
    static constexpr std::uint8_t kInEndpoint = 0x81;
    static constexpr std::uint8_t kOutEndpoint = 0x01;
    static constexpr int kAccessoryInterface = 0;
    static constexpr std::uint16_t kProtocolVersion = 2;
    static constexpr std::size_t kWriteBytes = 16384;

    SimulatedAndroidPhone(std::shared_ptr<platform::usb::SimulatedUsbBus> bus, Script script);
    ~SimulatedAndroidPhone() override;

    // SimulatedUsbDevice
    platform::usb::UsbDeviceInfo identity() const override;
    std::vector<platform::usb::UsbConfigInfo> configurations() const override;
    std::string stringDescriptor(std::uint8_t index) const override;
    platform::usb::UsbError onOpen() override;
    platform::usb::UsbTransferResult onControlIn(const platform::usb::UsbControlSetup& setup,
                                                 std::vector<std::uint8_t>& data,
                                                 std::size_t maxLength) override;
    platform::usb::UsbError onControlOut(const platform::usb::UsbControlSetup& setup,
                                         std::span<const std::uint8_t> data) override;
    platform::usb::UsbError onClaimInterface(int interfaceNumber) override;
    void onReleaseInterface(int interfaceNumber) override;
    void onClosed() override;
    platform::usb::UsbError onBulkOut(std::uint8_t endpoint,
                                      std::span<const std::uint8_t> bytes) override;

    // Lets the host open the phone from now on.
    void grantAccess();
    // Ends the stream (the thread stops sending).
    void stopStream();

    bool accessoryMode() const { return accessoryMode_.load(); }
    std::uint16_t accessoryProductId() const;
    std::vector<ControlRequest> controlRequests() const;
    int framesSent() const { return framesSent_.load(); }
    int audioFramesSent() const { return audioFramesSent_.load(); }
    std::uint64_t writesSent() const { return writesSent_.load(); }
    std::uint64_t bytesSent() const { return bytesSent_.load(); }
    int claims() const { return claims_.load(); }
    int interfaceReleases() const { return releases_.load(); }
    int closes() const { return closes_.load(); }
    int refusedOpens() const { return refusedOpens_.load(); }
    std::uint64_t hostBulkOutBytes() const { return hostBulkOut_.load(); }
    // The stream has sent everything it was to send (or was stopped).
    bool streamDone() const { return streamDone_.load(); }
    // Wakes up when the stream thread ended.
    bool waitStreamDone(std::chrono::milliseconds bound) const;

private:
    void runStream();
    bool send(const Bytes& record);
    bool sendFrameStopping(const Bytes& record, bool vanish);
    bool waitUntil(std::chrono::steady_clock::time_point when);
    bool stopping() const { return stop_.load(); }

    std::shared_ptr<platform::usb::SimulatedUsbBus> bus_;
    const Script script_;

    mutable std::mutex mutex_;  // guards the fields below
    mutable std::condition_variable cond_;
    std::vector<ControlRequest> controls_;
    bool audioRequested_ = false;
    bool accessGranted_ = false;

    std::thread stream_;
    std::atomic<bool> accessoryMode_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> streamDone_{false};
    std::atomic<int> framesSent_{0};
    std::atomic<int> audioFramesSent_{0};
    std::atomic<std::uint64_t> writesSent_{0};
    std::atomic<std::uint64_t> bytesSent_{0};
    std::atomic<int> claims_{0};
    std::atomic<int> releases_{0};
    std::atomic<int> closes_{0};
    std::atomic<int> refusedOpens_{0};
    std::atomic<std::uint64_t> hostBulkOut_{0};
};

}  // namespace tools::android
