#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/portdriver/KernelEvent.h"
#include "platform/portdriver/KernelMutex.h"
#include "platform/portdriver/KernelSection.h"
#include "platform/portdriver/NtStatus.h"
#include "platform/portdriver/SpinLock.h"
#include "platform/portdriver/SystemThread.h"
#include "vmic/AudioSectionFormat.h"

// The driver's side of the shared audio section that the microphone library
// writes: finding and mapping it, deciding when it is valid, idle or gone,
// the capture session that runs while recording streams of the virtual
// microphone are in the run state, the bridge thread that pulls audio every
// 5 ms into the staging ring, the DISPATCH-level take of single frames by
// the capture fill (with small top-ups from the section), the drift control
// that bounds latency, and the statistics written back into the header.
//
// Data path: section ring --(pull, PASSIVE, every 5 ms)--> staging ring
// (30720 bytes) --(takeStagingFrame, DISPATCH, per frame)--> capture fill.
//
// Every header word is read atomically and re-validated on each use: the
// section is shared with another process, so its values are never trusted
// from one access to the next.
//
// Threads: start/stop/pump/shutdown at PASSIVE under sessionMutex_; the
// bridge thread ("vaudio-bridge"); takes and fill notes at DISPATCH under
// stagingLock_. Lock order: sessionMutex_, then stagingLock_ or mapLock_,
// never both spin locks at once.
namespace audiodriver {

namespace pd = platform::portdriver;
using vmic::SharedAudioHeader;

struct StagingFrame {
    bool taken = false;
    std::int16_t left = 0;
    std::int16_t right = 0;
    bool discontinuity = false;
};

struct BridgeSnapshot {
    bool mapped = false;
    bool directMode = false;
    bool synchronised = false;
    std::int32_t stagingFill = 0;
    std::uint64_t underrunBytes = 0;
    std::int32_t underrunDebt = 0;
    std::int32_t captureRefCount = 0;
    std::uint32_t captureStartCount = 0;
    bool threadRunning = false;
};

class SectionBridge {
public:
    // Staging and drift thresholds, in bytes of 48 kHz stereo 16-bit audio.
    static constexpr std::int32_t kRingSize = 30720;
    static constexpr std::int32_t kChunk = 512;
    static constexpr std::int32_t kStagingTarget = 1920;
    static constexpr std::int32_t kResyncKeep = 1920;
    static constexpr std::int32_t kDirectCap = 15360;
    static constexpr std::int32_t kOverflowLimit = 23040;
    static constexpr std::int32_t kOverflowTarget = 7680;
    static constexpr std::int32_t kWindowFloor = 3840;
    static constexpr std::int32_t kReserve = 1920;
    static constexpr std::int32_t kConsumptionSlack = 1924;
    static constexpr std::int32_t kStaleMarginFrames = 480;
    static constexpr std::int32_t kTopUpBackoff = 47;
    static constexpr std::int32_t kDirectPull = 1920;
    static constexpr std::int32_t kBufferedPull = 11520;

    // The 19 kernel names tried by default, in order.
    static std::vector<std::string> defaultSectionNames();

    explicit SectionBridge(std::vector<std::string> sectionNames = defaultSectionNames());
    ~SectionBridge();  // shuts down
    SectionBridge(const SectionBridge&) = delete;
    SectionBridge& operator=(const SectionBridge&) = delete;

    // Capture session (PASSIVE).
    void startCaptureSession();
    void stopCaptureSession();
    std::int32_t pumpSection(std::int32_t requestBytes);
    void shutdownBridge();
    // A driver image loaded again in the same process starts with a bridge
    // that was shut down at the previous unload: makes it usable again.
    void rearmAfterShutdown();
    // The thread is optional for tests that pump by hand.
    void setThreadEnabled(bool enabled) { threadEnabled_ = enabled; }

    // Mapping (PASSIVE).
    pd::NtStatus mapSharedSection();
    void unmapSharedSection();
    void writeStatistics(bool captureActive);
    std::int32_t pullFromSection(std::int32_t requestBytes);

    // Staging ring.
    pd::NtStatus initStagingRing();
    void resetStagingRing();
    void freeStagingRing();
    // DISPATCH level, from the capture fill.
    StagingFrame takeStagingFrame();
    void noteCaptureFill(std::uint32_t requestedBytes, std::uint32_t blockAlign);
    void dropStaleCapture(std::uint64_t skippedFrames, std::uint64_t writtenFrames,
                          std::uint32_t streamRate);

    BridgeSnapshot snapshot() const;

    // Drift control, exposed for table tests; the staging lock must be held
    // (lockForTest) around it.
    std::int32_t computeDriftDrop(std::int32_t available, std::int64_t now, std::int64_t oneSecond);
    struct DriftState {
        std::int32_t fill;
        std::int32_t windowMin;
        std::int64_t windowStartQpc;
        std::int32_t underrunDebt;
        std::int64_t lastFillQpc;
        bool discontinuity;
        bool synchronised;
    };
    DriftState driftStateForTest();
    void setDriftStateForTest(const DriftState& state);

private:
    struct SectionCheck {
        bool valid = false;
        std::int32_t readOffset = 0;
        std::int32_t filled = 0;
    };

    // Under stagingLock_.
    void resetStagingLocked();
    void restartDriftTrackersLocked();
    std::int32_t pushStagingLocked(const std::uint8_t* bytes, std::int32_t n);
    SectionCheck checkSectionForDpc(std::uint32_t generation) const;
    std::int32_t copySectionToStaging(std::int32_t readOffset, std::int32_t available,
                                      std::int32_t want);
    std::int32_t skipSectionBytes(std::int32_t readOffset, std::int32_t n, bool countDropped);
    void topUpStaging();
    std::int32_t levelLocked() const;

    std::int32_t pushStaging(const std::uint8_t* bytes, std::int32_t n);
    std::int32_t pullBuffered(std::int32_t requestBytes, std::uint32_t generation, std::int64_t now,
                              std::int64_t oneSecond);
    std::int32_t pullLockedCopy(std::int32_t requestBytes, bool direct, std::uint32_t generation,
                                std::uint32_t headerSize, std::uint32_t ringSize, std::int64_t now,
                                std::int64_t oneSecond);
    void lockSectionForDpc(SharedAudioHeader* header, std::uint32_t headerSize,
                           std::uint32_t ringSize);
    void unlockSectionMdl();
    void bridgeThread();
    SharedAudioHeader* mappedView() const;

    const std::vector<std::string> sectionNames_;
    bool threadEnabled_ = true;

    // Mapping, guarded by mapLock_ (the view pointers are used only under
    // sessionMutex_, which also serialises unmapping).
    mutable pd::SpinLock mapLock_;
    bool mapped_ = false;
    std::unique_ptr<pd::KernelSection> section_;
    SharedAudioHeader* view_ = nullptr;
    std::uint64_t viewSize_ = 0;
    std::atomic<std::int64_t> lastMapAttemptQpc_{0};
    std::atomic<std::int64_t> lastActivityQpc_{0};
    std::atomic<std::uint32_t> lastChangeCounter_{0};
    std::atomic<std::uint32_t> lastGeneration_{0};
    std::atomic<bool> directMode_{false};
    bool resyncPending_ = false;  // guarded by sessionMutex_ / stagingLock_

    // Section MDL, guarded by stagingLock_.
    std::unique_ptr<pd::LockedPages> mdl_;
    SharedAudioHeader* mdlView_ = nullptr;
    std::uint32_t mdlHeaderSize_ = 0;
    std::uint32_t mdlRingSize_ = 0;
    bool mdlAttempted_ = false;
    bool synchronised_ = false;
    std::uint32_t syncedGeneration_ = 0;

    // Capture session.
    pd::KernelMutex sessionMutex_;
    pd::KernelEvent threadEvent_{pd::KernelEvent::Kind::Notification, false};
    std::atomic<std::int32_t> captureRefCount_{0};
    std::uint32_t captureStartCount_ = 0;  // guarded by sessionMutex_
    pd::SystemThread thread_;              // guarded by sessionMutex_
    std::atomic<bool> shuttingDown_{false};
    std::atomic<bool> threadStop_{false};

    // Staging ring, guarded by stagingLock_ (state_ and underrunBytes_ are
    // atomic).
    mutable pd::SpinLock stagingLock_;
    std::atomic<std::int32_t> state_{0};  // 0 none, -1 creating, 1 ready, 2 failed
    std::uint8_t* buffer_ = nullptr;
    std::int32_t size_ = 0;
    std::int32_t writePos_ = 0;
    std::int32_t readPos_ = 0;
    std::int32_t fill_ = 0;
    bool discontinuity_ = false;
    std::int32_t topUpBackoff_ = 0;
    std::int32_t windowMin_ = -1;
    std::int64_t windowStartQpc_ = 0;
    std::int32_t underrunDebt_ = 0;
    std::int32_t debtWindowMin_ = -1;
    std::int64_t debtStartQpc_ = 0;
    std::int64_t lastDebtCheckQpc_ = 0;
    std::int64_t lastFillQpc_ = 0;
    std::int64_t lastCaptureFillQpc_ = 0;
    std::atomic<std::uint64_t> underrunBytes_{0};
};

// The bridge of this driver image (created on first use, shut down at
// driver unload).
SectionBridge& sectionBridge();

}  // namespace audiodriver
