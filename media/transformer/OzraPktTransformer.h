#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include <QObject>

#include "media/transformer/GopCache.h"
#include "media/transformer/PacketQueue.h"

struct AVPacket;

// Per-session hand-off between a receiver thread and the session's decoder,
// for the sources that deliver H.264 access units as separate packets
// (Android USB, Apple cable, Android Wi-Fi).
//
// Data path: the receiver pushes Annex-B packets (ownership passes with every
// push, whatever it returns) into a lock-free queue; runDecodeLoop() (its own
// thread) takes them in batches, skips to the newest key frame of a batch,
// and feeds the decoder's codec context. Each source keeps a budget of
// queued packets and bytes; on overflow the backlog is thrown away and the
// source resumes at a key frame (Android Wi-Fi: at once, by replaying the
// cached group of pictures in catch-up mode).
//
// Queue bound: cable sources 120 packets / 64 MiB; Android Wi-Fi 24 packets /
// 24 MiB / 0.3 s (catch-up: 180 / 64 MiB). Every packet freed without being
// decoded is counted in droppedPackets().
//
// Threads: construct and select the mode on the receiver's thread before the
// decode thread starts; push*/resync on the receiver's thread only (the
// queue allows several producers, the GOP cache does not); runDecodeLoop()
// on the transformer's own thread; stop*() from any thread. Counters, states
// and budgets are atomics; queueMutex_ guards nothing but the loop's wait.
namespace media {

class OzraVideoDecoder;

class OzraPktTransformer : public QObject {
    Q_OBJECT

public:
    enum class ResyncState : std::uint8_t { Normal = 0, WaitKey = 1, PendingKey = 2 };

    static constexpr int kCablePacketLimit = 120;
    static constexpr std::int64_t kCableByteLimit = 67108864;
    static constexpr std::uint32_t kWifiPacketLimit = 24;
    static constexpr std::uint32_t kWifiCatchUpPacketLimit = 180;
    static constexpr std::uint64_t kWifiByteLimit = 25165824;
    static constexpr std::uint64_t kWifiCatchUpByteLimit = 67108864;
    static constexpr std::int64_t kWifiSpanUs = 300000;

    // `decoder` is not owned and must outlive the decode loop.
    explicit OzraPktTransformer(OzraVideoDecoder* decoder);
    ~OzraPktTransformer() override;

    void resetAndroidUsbQueueState();
    void enableAndroidUsbMode();
    void resetAppleCableQueueState();
    void enableAppleCableMode();
    void enableAndroidWifiMode();

    bool pushAndroidUsbPacket(AVPacket* packet);
    bool pushAppleCablePacket(AVPacket* packet);
    bool pushAndroidWifiPacket(AVPacket* packet);
    void resyncAndroidWifi();

    void stopAndroidUsbDecode();
    void stopAppleCableDecode();

    // True when the Annex-B data holds an H.264 IDR slice (NAL type 5).
    static bool isKeyFrame(const AVPacket* packet);

    std::uint64_t droppedPackets() const { return droppedPackets_.load(); }
    std::uint64_t sentPackets() const { return sentPackets_.load(); }
    std::uint64_t decodedFrames() const { return decodedFrames_.load(); }
    std::uint64_t failedPackets() const { return failedPackets_.load(); }
    ResyncState androidUsbState() const { return androidUsb_.state(); }
    ResyncState appleCableState() const { return appleCable_.state(); }
    ResyncState androidWifiState() const { return static_cast<ResyncState>(wifiState_.load()); }
    int androidUsbQueuedPackets() const { return androidUsb_.packets.load(); }
    std::int64_t androidUsbQueuedBytes() const { return androidUsb_.bytes.load(); }
    std::uint32_t androidWifiQueuedPackets() const { return wifiPackets_.load(); }
    bool androidWifiCatchUp() const { return wifiCatchUp_.load(); }
    std::int64_t androidWifiReferencePts() const { return wifiReferencePts_.load(); }
    const AVPacket* androidWifiPendingKey() const { return wifiPendingKey_.load(); }
    std::size_t gopCacheSize() const { return gopCache_.size(); }
    std::size_t queueSizeApprox() const { return queue_.sizeApprox(); }

public slots:
    void runDecodeLoop();

signals:
    void finishFrmToRenderSig();

private:
    struct CableQueue {
        std::atomic<bool> mode{false};
        std::atomic<std::int32_t> packets{0};
        std::atomic<std::int64_t> bytes{0};
        std::atomic<std::uint8_t> stateByte{0};
        std::atomic<AVPacket*> pendingKey{nullptr};
        std::atomic<bool> stopSelected{false};
        std::atomic<bool> stopRequested{false};
        ResyncState state() const { return static_cast<ResyncState>(stateByte.load()); }
        void setState(ResyncState s) { stateByte.store(static_cast<std::uint8_t>(s)); }
    };

    bool pushCable(CableQueue& q, AVPacket* packet);
    bool reserveCable(CableQueue& q, std::int64_t size);
    bool reserveWifi(std::uint64_t size, std::int64_t pts, bool catchUp, bool spanCheck);
    void undoAccounting(const AVPacket* packet);
    void undoWifiAccounting(const AVPacket* packet);
    bool takePacket(AVPacket*& packet);
    std::uint64_t drainQueue(bool countDropped = true);
    void enterWaitKey(CableQueue& q);
    bool replayAndroidWifiGop();
    bool enqueue(AVPacket* packet);
    void wakeOne();
    void wakeAll();
    bool stopRequested() const;
    bool anySourceResyncing() const;
    bool passesResyncGate(AVPacket* packet);
    void decodePacket(AVPacket* packet);
    void processBatch(std::vector<AVPacket*>& batch);

    OzraVideoDecoder* decoder_;
    PacketQueue queue_{1024};

    std::atomic<std::uint64_t> droppedPackets_{0};
    std::atomic<std::uint64_t> sentPackets_{0};
    std::atomic<std::uint64_t> decodedFrames_{0};
    std::atomic<std::uint64_t> failedPackets_{0};

    std::mutex queueMutex_;  // only for the loop's timed wait
    std::condition_variable queueCond_;
    std::atomic<std::uint64_t> wakeGeneration_{0};

    CableQueue androidUsb_;
    CableQueue appleCable_;

    std::atomic<bool> androidWifiMode_{false};
    std::atomic<std::uint32_t> wifiPackets_{0};
    std::atomic<std::uint64_t> wifiBytes_{0};
    std::atomic<std::int64_t> wifiReferencePts_{INT64_MIN};
    std::atomic<std::uint8_t> wifiState_{0};
    std::atomic<AVPacket*> wifiPendingKey_{nullptr};
    std::atomic<bool> wifiCatchUp_{false};
    GopCache gopCache_;  // receiver thread only
};

}  // namespace media
