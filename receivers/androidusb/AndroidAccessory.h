#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QThread>

#include "platform/usb/UsbTypes.h"
#include "receivers/framing/AndroidUsbStream.h"

namespace media {
class CastAudioDecoder;
class OzraPktTransformer;
class OzraVideoDecoder;
}  // namespace media

namespace platform::usb {
class UsbContext;
class UsbDeviceHandle;
}  // namespace platform::usb

namespace receivers {

class DriverInstallWorker;

// One Android phone casting over the USB cable with the accessory protocol.
//
// Data path: the phone (activeUsbVendorId:activeUsbProductId) is asked to
// switch into accessory mode and comes back as 18D1:2D04 or 2D00; its bulk IN
// endpoint carries the phone app's records (receivers/framing), read 16385
// bytes at a time on the worker's thread ("aoa-usb"). The handshake takes
// the SPS, the PPS and the screen size (which sizes the decoder and starts
// the render thread "aoa-render" and the decode thread "aoa-decode"); then
// every picture goes as one Annex-B packet to the session's packet
// transformer and every AAC frame to the session's audio decoder, which
// plays it and feeds the PCM hub. The bulk OUT endpoint is found but never
// written.
//
// Lifecycle: constructed on the GUI thread (it creates the decoder, the
// transformer and their threads), moved to a thread of its own whose started
// signal runs receiveLoop(), which returns when the session ends: the
// cast-stop flag (the user, an unplug, the program quitting), the session's
// own stop request (stopRequest()) or a failure (which raises the flag).
// Either way it emits finishRevDataSig and gives the phone back. The owner
// deletes the worker when its thread finishes; the destructor stops and
// waits for the session's threads. A worker runs once.
//
// A phone in accessory mode with USB debugging on (2D05) is refused:
// changeAdbStatusSig and connectTargetUsbFailSig 28. When neither accessory
// product can be opened, a driver installation starts (startCheckingLibusbKSig
// asks the shell to poll for it) and the loop waits up to 12 s for the shell
// to report the driver ready (libusbKDriverReady).
//
// Threads: construction and destruction as above; receiveLoop() and
// everything it calls on the worker's thread. Shared with other threads:
// the process-wide cast and cable values and the stop request only.
class AndroidAccessory : public QObject {
    Q_OBJECT

public:
    struct Timing {
        std::chrono::milliseconds controlTimeout{3000};
        // The longest pause for the phone to come back in accessory mode.
        std::chrono::milliseconds reenumerationPause{3000};
        std::chrono::milliseconds driverWait{12000};
        std::chrono::milliseconds readTimeout{200};
    };

    // Counters of the stream (any thread).
    struct Stats {
        std::atomic<std::uint64_t> reads{0};
        std::atomic<std::uint64_t> bytes{0};
        std::atomic<std::uint64_t> videoFrames{0};
        std::atomic<std::uint64_t> droppedFrames{0};
        std::atomic<std::uint64_t> audioFrames{0};
        std::atomic<std::uint64_t> ignoredReads{0};
    };

    static constexpr std::uint16_t kAccessoryVendorId = 0x18D1;
    static constexpr std::uint16_t kAccessoryProduct = 0x2D00;
    static constexpr std::uint16_t kAccessoryAudioProduct = 0x2D04;
    static constexpr std::uint16_t kAccessoryAudioDebugProduct = 0x2D05;
    // The identity strings sent to the phone, by index; index 4 is the phone
    // app's download address (androidAppDownloadUrl), read when it is sent.
    static constexpr const char* kManufacturer = "Orvanta";
    static constexpr const char* kModel = "Morvane Usb Casting";
    static constexpr const char* kDescription = "morvane";
    static constexpr const char* kVersion = "1.0";
    static constexpr const char* kSerial = "666";

    explicit AndroidAccessory(QObject* parent = nullptr);
    AndroidAccessory(QObject* parent, Timing timing);
    ~AndroidAccessory() override;
    AndroidAccessory(const AndroidAccessory&) = delete;
    AndroidAccessory& operator=(const AndroidAccessory&) = delete;

    // The steps of opening the phone (worker thread).
    bool openAccessory();
    bool switchToAccessoryMode(platform::usb::UsbDeviceHandle& handle);
    bool sendAccessoryString(platform::usb::UsbDeviceHandle& handle, int index,
                             const std::string& text);
    std::unique_ptr<platform::usb::UsbDeviceHandle> openAccessoryDevice();
    bool findBulkEndpoints();
    void releaseDevice();

    // The session's own stop request, for its owner to raise from any
    // thread and to keep past the worker's end. Unlike the process-wide
    // cast-stop flag, which the start of any cast clears, nothing lowers it:
    // once raised, the session ends.
    std::shared_ptr<std::atomic<bool>> stopRequest() const { return stopRequest_; }

    const Stats& stats() const { return stats_; }
    // True once the handshake started the session's threads.
    bool streaming() const { return streaming_.load(); }
    media::OzraVideoDecoder* decoder() const { return decoder_; }

signals:
    void finishRevDataSig();

public slots:
    void receiveLoop();
    void onCancelLibusbTransfer();

private:
    enum class ReadResult { Data, Stopped, Failed };
    enum class Exit { Normal, Failure };
    enum class Handshake { Done, Stopped, Failed };

    ReadResult bulkRead(std::span<const std::uint8_t>& read);
    bool pipelineReady() const;
    Handshake handshake();
    bool setUpGeometry(std::span<const std::uint8_t> payload, bool& done);
    Exit stream();
    void pushVideoFrame(std::span<const std::uint8_t> payload, std::int64_t timestampUs);
    void decodeAudio(std::span<const std::uint8_t> payload, std::int64_t timestampUs);
    void finish(Exit exit, bool stopSeenBetweenRecords);
    bool waitForReenumeration();
    bool waitForDriver();
    void startDriverInstall();
    void stopPipeline();
    void closeAudio();
    bool stopRequested() const;

    const Timing timing_;
    const std::shared_ptr<std::atomic<bool>> stopRequest_ =
        std::make_shared<std::atomic<bool>>(false);

    // Worker thread (the constructor's before it moves).
    std::unique_ptr<platform::usb::UsbDeviceHandle> deviceHandle_;
    std::uint8_t outEndpoint_ = 0;
    std::uint8_t inEndpoint_ = 0;
    std::unique_ptr<platform::usb::UsbContext> usbContext_;
    int interfaceNumber_ = -1;
    bool interfaceClaimed_ = false;

    // The session's pipeline: created on the GUI thread; the decoder and the
    // transformer live on their threads once those start. The destructor
    // stops both threads and then deletes all four.
    media::OzraVideoDecoder* decoder_ = nullptr;
    std::unique_ptr<media::CastAudioDecoder> audioDecoder_;
    QThread* renderThread_ = nullptr;
    QPointer<QThread> driverThread_;
    QPointer<DriverInstallWorker> driverWorker_;
    media::OzraPktTransformer* transformer_ = nullptr;
    QThread* decodeLoopThread_ = nullptr;

    AndroidUsbStreamReader reader_;
    std::vector<std::uint8_t> readBuffer_;
    Stats stats_;
    std::atomic<bool> streaming_{false};
    bool ran_ = false;
};

}  // namespace receivers
