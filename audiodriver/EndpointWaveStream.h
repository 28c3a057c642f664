#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audiodriver/CaptureResampler.h"
#include "platform/portdriver/HighResTimer.h"
#include "platform/portdriver/PortClass.h"
#include "platform/portdriver/SpinLock.h"

// A WaveRT stream on a system pin: render streams on the virtual speaker
// only advance their positions; capture streams on the virtual microphone
// write, at every position update, the audio due since the previous update
// into their cyclic buffer, taken frame by frame from the section bridge's
// staging ring, resampled and encoded into the stream's format. A 1 ms
// high-resolution timer drives the updates and the notification events of
// event-driven streams. Time comes from the performance counter; all
// arithmetic is integer, with remainders carried and 64-bit frame and byte
// counts (a long stall at 192 kHz does not overflow).
//
// Threads: the stream lock (spin lock) guards positions, counters and the
// event list; timerTick runs at DISPATCH on the timer thread; SetState,
// buffer allocation and GetReadPacket at PASSIVE.
namespace audiodriver {

namespace pd = platform::portdriver;

class EndpointWaveMiniport;
class SectionBridge;

class EndpointWaveStream final : public pd::UnknownObject,
                                 public pd::IDrmAudioStream,
                                 public pd::IMiniportWaveRTStreamNotification,
                                 public pd::IMiniportWaveRTInputStream,
                                 public pd::IMiniportWaveRTOutputStream {
public:
    EndpointWaveStream() = default;
    ~EndpointWaveStream() override;

    pd::NtStatus init(pd::IPortWaveRTStream* portStream, EndpointWaveMiniport* miniport,
                      std::uint32_t pin, bool capture, const pd::KsDataFormat* dataFormat,
                      std::size_t dataFormatBytes, const pd::Guid& mode);

    PORTDRIVER_FORWARD_UNKNOWN
    pd::NtStatus nonDelegatingQueryInterface(const pd::Guid& iid, void** out) override;

    // IDrmAudioStream
    pd::NtStatus setContentId(std::uint32_t contentId, const pd::DrmRights* rights) override;
    // IMiniportWaveRTStream(Notification)
    pd::NtStatus setFormat(const pd::KsDataFormat* format) override;
    pd::NtStatus setState(pd::KsState state) override;
    pd::NtStatus getPosition(pd::KsAudioPosition* position) override;
    pd::NtStatus allocateAudioBuffer(std::uint32_t requestedSize, pd::Mdl** mdl,
                                     std::uint32_t* size, std::uint32_t* offsetFromFirstPage,
                                     std::uint32_t* cacheType) override;
    void freeAudioBuffer(pd::Mdl* mdl, std::uint32_t size) override;
    void getHWLatency(pd::KsRtAudioHwLatency* latency) override;
    pd::NtStatus getPositionRegister(void* registerInfo) override;
    pd::NtStatus getClockRegister(void* registerInfo) override;
    pd::NtStatus allocateBufferWithNotification(std::uint32_t notificationCount,
                                                std::uint32_t requestedSize, pd::Mdl** mdl,
                                                std::uint32_t* size,
                                                std::uint32_t* offsetFromFirstPage,
                                                std::uint32_t* cacheType) override;
    void freeBufferWithNotification(pd::Mdl* mdl, std::uint32_t size) override;
    pd::NtStatus registerNotificationEvent(pd::KernelEvent* event) override;
    pd::NtStatus unregisterNotificationEvent(pd::KernelEvent* event) override;
    // IMiniportWaveRTInputStream
    pd::NtStatus getReadPacket(std::uint32_t* packetNumber, std::uint32_t* flags,
                               std::uint64_t* performanceCounterValue, bool* moreData) override;
    // IMiniportWaveRTOutputStream
    pd::NtStatus setWritePacket(std::uint32_t packetNumber, std::uint32_t flags,
                                std::uint32_t eosPacketLength) override;
    pd::NtStatus getOutputStreamPresentationPosition(
        pd::KsAudioPresentationPosition* position) override;
    pd::NtStatus getPacketCount(std::uint32_t* count) override;

    std::uint32_t contentId() const { return contentId_; }
    const std::uint8_t* buffer() const { return buffer_; }
    std::uint32_t bufferSize() const { return bufferSize_; }
    std::uint32_t notificationIntervalMs() const { return notificationIntervalMs_; }
    std::uint64_t linearPosition() const;
    pd::KsState state() const { return state_; }
    const pd::Guid& signalProcessingMode() const { return mode_; }

    // The bridge that capture streams take audio from (the driver's by
    // default; tests give their own).
    static void useBridge(SectionBridge* bridge);

    // The timer's DPC (also driven directly by tests in manual timer mode).
    static void timerTick(void* context);

private:
    struct EventNode {
        EventNode* next;
        pd::KernelEvent* event;
    };
    class StagingSource;

    void updatePosition(std::int64_t counter);  // lock held
    void updateCapturePosition(std::int64_t now100ns);
    void updateRenderPosition(std::int64_t now100ns);
    void fillCaptureBuffer(std::uint64_t bytes);  // lock held
    void signalNotification();                    // lock held
    std::int64_t to100ns(std::int64_t counter) const;
    pd::NtStatus allocateBuffer(std::uint32_t size, pd::Mdl** mdl);
    void freeBuffer(pd::Mdl* mdl);
    void stopTimer();

    pd::IPortWaveRTStream* portStream_ = nullptr;  // one reference
    EndpointWaveMiniport* miniport_ = nullptr;     // one reference
    std::uint32_t pinId_ = 0;
    bool isCapture_ = false;
    bool registered_ = false;
    pd::WaveFormatEx* format_ = nullptr;  // copy with its extension bytes ("MWRS")
    std::uint32_t formatBytes_ = 0;
    bool formatIsFloat_ = false;
    bool formatWritable_ = false;
    std::uint32_t avgBytesPerSec_ = 0;
    pd::Guid mode_;
    std::uint32_t contentId_ = 0;
    pd::KsState state_ = pd::KsState::Stop;
    std::uint8_t* buffer_ = nullptr;
    pd::Mdl* bufferMdl_ = nullptr;
    std::uint32_t bufferSize_ = 0;
    std::uint32_t notificationCount_ = 0;
    std::uint32_t notificationIntervalMs_ = 0;
    std::uint64_t bufferOffset_ = 0;
    std::uint64_t linearPosition_ = 0;
    std::uint64_t presentedBytes_ = 0;
    std::uint64_t lastReadPacket_ = 0;
    std::uint32_t lastWrittenPacket_ = 0xFFFFFFFFu;
    std::uint64_t packetCounter_ = 0;
    std::uint32_t lastWriteOffset_ = 0;
    std::atomic<std::uint32_t> packetWritten_{0};
    std::int64_t lastUpdateTime_ = 0;
    std::int64_t qpcFrequency_ = 0;
    std::int64_t periodMark_ = 0;
    std::int64_t periodLateness_ = 0;
    std::int64_t msCarry_ = 0;
    std::uint64_t byteRemainder_ = 0;
    std::uint64_t frameCarry_ = 0;
    std::uint64_t captureRemainder_ = 0;
    std::unique_ptr<pd::HighResTimer> timer_;
    EventNode* events_ = nullptr;
    mutable pd::SpinLock lock_;
    CaptureResampler resampler_;
    bool resamplerReady_ = false;
};

}  // namespace audiodriver
