#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

// A byte ring of interleaved signed 16-bit stereo frames (48 kHz) between
// one producer and one consumer, with the latency and drift control of the
// microphone mixer in its pull:
// - audio piled up beyond what real time allows is discarded,
// - capture discontinuities and late-arriving capture audio are followed,
// - a producer running fast has one frame dropped now and then (windowed-sinc
//   compress), one running slightly slow has one or two frames inserted
//   (stretch),
// - every cut is smoothed by a 64-frame linear ramp,
// - counters for the queue-state report are kept.
// All sizes are bytes unless stated; a tick is the mixer's 10 ms index
// (0 = never). Running totals are 64-bit so long runs never wrap.
//
// Overflow never blocks the producer (the oldest audio goes and is counted),
// underflow never blocks the consumer (silence, ramped and counted).
//
// Threads: every method may be called from any thread; each holds the ring's
// own lock for its whole duration and takes no other lock.
namespace vmic {

enum class PullKind { Stream, Queue, Media, Monitor };

class SourceRing {
public:
    static constexpr std::int64_t kDefaultCapacity = 192000;  // 1 s

    SourceRing() = default;
    SourceRing(const SourceRing&) = delete;
    SourceRing& operator=(const SourceRing&) = delete;
    SourceRing(SourceRing&&) = delete;
    SourceRing& operator=(SourceRing&&) = delete;

    // Storage of max(4, bytes & ~3) zero bytes; every other field initial.
    void allocate(std::int64_t bytes);
    // Every field but the storage initial; storage zeroed.
    void clear();

    // Appends bytes; the oldest audio is discarded on overflow. Returns the
    // bytes stored.
    std::int64_t push(const void* data, std::int64_t bytes);
    // A capture push: frames with packet metadata (largest packet of the
    // wake, frames before a discontinuity, leading frames that arrived late).
    std::int64_t capturePush(const std::int16_t* frames, std::int64_t frameCount,
                             std::int64_t maxPacketFrames, std::int64_t framesBeforeDiscontinuity,
                             std::int64_t staleFrames);

    // Always fills all `bytes` of out (the mixer asks for 1920).
    void pull(std::uint8_t* out, std::int64_t bytes, std::uint64_t tick, std::int64_t lag,
              PullKind kind, bool controlled);

    // Plain FIFO read of up to maxBytes (no latency control). Returns bytes.
    std::int64_t take(std::uint8_t* out, std::int64_t maxBytes);

    std::int64_t fillBytes() const;
    std::int64_t capacity() const;
    std::uint64_t silentFrames() const;
    // Capture-packet metadata as the last capture push left it (diagnostics
    // and tests).
    struct CaptureMetadata {
        std::uint64_t packetCount = 0;
        std::int64_t maxPacketBytes = 0;
        std::uint64_t staleMark = 0;
        bool discontinuityPending = false;
        std::uint64_t discontinuityAt = 0;
        std::uint64_t pushedTotal = 0;
    };
    CaptureMetadata captureMetadata() const;

    // Non-blocking read of fill and silentFrames; false when the lock is busy.
    bool tryReadCounters(std::int64_t& fill, std::uint64_t& silentFrames) const;

private:
    struct Frame {
        std::int16_t left = 0;
        std::int16_t right = 0;
    };
    static constexpr int kHistoryFrames = 24;

    // All below: called with mutex_ held.
    void resetStateLocked();
    void pushLocked(const std::uint8_t* data, std::int64_t bytes);
    void discardLocked(std::int64_t bytes);
    void readLocked(std::uint8_t* out, std::int64_t bytes);
    void peekLocked(std::uint8_t* out, std::int64_t bytes) const;
    std::int64_t tailEstimateLocked(std::int64_t a, std::int64_t lag, std::int64_t avail,
                                    std::int64_t missed, bool cut, std::int64_t& skip);
    std::int64_t leadingSilenceLocked(std::int64_t limit) const;

    mutable std::mutex mutex_;
    // Guarded by mutex_:
    std::vector<std::uint8_t> storage_;
    std::int64_t capacity_ = 0;
    std::int64_t readOffset_ = 0;
    std::int64_t writeOffset_ = 0;
    std::int64_t fill_ = 0;
    std::uint64_t pushedTotal_ = 0;
    std::int64_t droppedSincePull_ = 0;
    std::uint64_t silentFrames_ = 0;
    std::int64_t mediaDebt_ = 0;
    std::uint64_t lastPullTick_ = 0;
    bool pulledOnce_ = false;
    bool lastPullFull_ = false;
    Frame lastOut_;
    Frame rampFrom_;
    int rampLength_ = 64;
    int rampRemaining_ = 0;
    std::array<Frame, kHistoryFrames> history_{};
    bool historyValid_ = false;
    std::int64_t shortfall_ = 0;
    std::uint64_t highSince_ = 0;
    std::uint64_t excessSince_ = 0;
    std::int64_t excessMin_ = 0;
    std::uint64_t rateTick_ = 0;
    std::uint64_t rateTotal_ = 0;
    std::int64_t driftBudget_ = 0;
    std::uint64_t packetCount_ = 0;
    std::uint64_t previousPacketTotal_ = 0;
    std::int64_t packetInterval_ = 0;
    std::int64_t maxPacketBytes_ = 0;
    std::uint64_t staleMark_ = 0;
    bool discontinuityPending_ = false;
    std::uint64_t discontinuityAt_ = 0;
    std::uint64_t lastEstimatedPacket_ = 0;
    int highFillCount_ = 0;
    std::int64_t highFillMin_ = 0;
};

}  // namespace vmic
