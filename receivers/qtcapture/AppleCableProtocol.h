#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "receivers/qtcapture/QtMessages.h"
#include "receivers/qtcapture/SampleBuffer.h"

// The PC's side of the QuickTime screen-capture protocol: dispatches each
// packet body the phone sends and answers it.
//
// The phone drives the exchange: keep-alives ("ping", answered with the PC's
// own), requests ("sync", each answered with one "rply" from a fixed
// template carrying the request's correlation id and the PC's clock values),
// and one-way packets ("asyn") carrying video ("feed", after which the PC
// asks for more with "need") and audio ("eat!") sample buffers, which go to
// the SampleBufferSink. "cwpa" is also answered with the PC's display and
// audio capabilities (hpd1, hpa1).
//
// Clocks: each SessionClock counts nanoseconds of the monotonic clock from
// its start (timescale 1000000000). "clok" starts the clock that "time"
// answers from; before any "clok" the clock started at construction answers.
// "skew" reports how fast the PC's clock runs against the phone's audio
// clock (about 48000.0); while it cannot be measured (fewer than two audio
// buffers with times since the start or the last "stop") the answer is
// 48000.0.
//
// Sending: every packet goes out through the Writer in one piece; a write
// that fails (or times out) makes handlePacket() return false, and the
// session ends.
//
// Threads: one thread (the session's dispatcher); no locks.
namespace receivers::qtcapture {

class AppleCableProtocol {
public:
    // Sends one whole packet; false when it did not go out completely.
    using Writer = std::function<bool(std::span<const std::uint8_t>)>;
    // Monotonic nanoseconds.
    using Clock = std::function<std::uint64_t()>;

    // The value the needPacket's clock field has until the first "cvrp".
    static constexpr std::uint64_t kInitialNeedClock = 0x000000015DF7B320;
    // The skew answered while it cannot be measured.
    static constexpr double kNominalSkew = 48000.0;

    explicit AppleCableProtocol(Writer writer, Clock clock = steadyNanoseconds);

    // Dispatches one packet body (without the length word). Throws
    // CableTruncation for a body too short for what its kind reads (nothing
    // is sent for it). Returns false when a write failed.
    bool handlePacket(std::span<const std::uint8_t> body, SampleBufferSink& sink);

    struct SessionClock {
        std::uint64_t clockReference = 0;
        std::uint32_t timescale = 1000000000;
        double factor = 1.0;
        std::uint64_t startNs = 0;
    };

    // Read access for diagnostics and tests.
    const SessionClock& audioClock() const { return audioClock_; }
    const SessionClock& timeClock() const { return timeClock_; }
    std::uint64_t localAudioClockRef() const { return localAudioClockRef_; }
    std::uint64_t localVideoClockRef() const { return localVideoClockRef_; }
    std::uint64_t timeClockRef() const { return timeClockRef_; }
    bool audioTimingStarted() const { return audioTimingStarted_; }
    // The skew a "skew" request would be answered with now.
    double currentSkew() const;

    static std::uint64_t steadyNanoseconds();

private:
    bool handleSync(const CableReader& body);
    bool send(const std::vector<std::uint8_t>& packet);
    MediaTime now(const SessionClock& clock) const;
    void noteAudioTime(const MediaTime& presentation);

    Writer writer_;
    Clock clock_;

    SessionClock audioClock_;
    SessionClock videoClock_;  // reserved: the phone never asks for it
    SessionClock timeClock_;
    std::uint64_t deviceAudioClockRef_ = 0;
    std::uint64_t localAudioClockRef_ = 0;
    std::uint64_t deviceVideoClockRef_ = 0;
    std::uint64_t localVideoClockRef_ = 0;
    std::uint64_t timeClockRef_ = 0;
    bool audioTimingStarted_ = false;
    MediaTime firstDeviceAudioTime_;
    MediaTime firstLocalAudioTime_;
    MediaTime lastDeviceAudioTime_;
    MediaTime lastLocalAudioTime_;
    std::vector<std::uint8_t> needPacket_;
};

}  // namespace receivers::qtcapture
