/*
 * Answers the phone's packets by their kind and, for sync and asyn packets, by their subtype.
 * Earlier packets shape later answers: "cwpa", "cvrp" and "clok" store clock references and start
 * times, and the times of "eat!" buffers feed the skew. A sync request's fields are all read
 * before any state changes or reply goes out, so a body that is too short throws and leaves the
 * session state as it was.
 */
#include "receivers/qtcapture/AppleCableProtocol.h"

#include <chrono>
#include <cmath>

namespace receivers::qtcapture {

namespace {

// A sync header ends with the 8-byte correlation id at offset 16, hence 24. In an asyn packet the
// sample buffer follows the 4-byte subtype at offset 12, hence 16.
constexpr std::uint64_t kSyncHeaderSize = 24;
constexpr std::uint64_t kAsynHeaderSize = 16;
constexpr const char* kShortAsyn = "truncated Apple asyn header";
constexpr const char* kShortSync = "truncated Apple sync header";

}  // namespace

// The steady clock is not moved by changes to the system time, so differences between two readings
// stay usable.
std::uint64_t AppleCableProtocol::steadyNanoseconds() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

AppleCableProtocol::AppleCableProtocol(Writer writer, Clock clock)
    : writer_(std::move(writer)), clock_(std::move(clock)) {
    // "time" may come before "clok": it is then answered from a clock that
    // runs from here.
    timeClock_.startNs = clock_();
    // Built in advance, so that a "feed" arriving before any "cvrp" can already be answered.
    needPacket_ = needPacket(kInitialNeedClock);
}

bool AppleCableProtocol::send(const std::vector<std::uint8_t>& packet) {
    return writer_(packet);
}

MediaTime AppleCableProtocol::now(const SessionClock& clock) const {
    const std::uint64_t elapsed = clock_() - clock.startNs;
    MediaTime t;
    // At the nanosecond timescale the count is used as it is. Going through a double would lose
    // single nanoseconds above 2^53, which is about 104 days.
    t.value = clock.timescale == 1000000000
                  ? static_cast<std::int64_t>(elapsed)
                  : static_cast<std::int64_t>(static_cast<double>(elapsed) * clock.factor);
    t.timescale = clock.timescale;
    t.flags = 1;
    t.epoch = 0;
    return t;
}

// The first buffer sets both ends of the measurement, and later ones move only the last end. The
// skew is therefore an average over the whole span and not over the latest interval.
void AppleCableProtocol::noteAudioTime(const MediaTime& presentation) {
    const MediaTime local = now(audioClock_);
    if (!audioTimingStarted_) {
        firstDeviceAudioTime_ = lastDeviceAudioTime_ = presentation;
        firstLocalAudioTime_ = lastLocalAudioTime_ = local;
        audioTimingStarted_ = true;
        return;
    }
    lastDeviceAudioTime_ = presentation;
    lastLocalAudioTime_ = local;
}

// Converts the local span to the phone's timescale and relates it to the phone's own span. With a
// phone timescale of 48000, a phone span of 48000 and a local span of 1001000000 ns, the local
// span converts to 48048 and the skew is 48048.0.
double AppleCableProtocol::currentSkew() const {
    const double td = firstDeviceAudioTime_.timescale;
    const double tl = firstLocalAudioTime_.timescale;
    // Subtracting as unsigned keeps the operation defined where a signed difference could
    // overflow.
    const double dl = static_cast<double>(static_cast<std::uint64_t>(lastLocalAudioTime_.value) -
                                          static_cast<std::uint64_t>(firstLocalAudioTime_.value));
    const double dd = static_cast<double>(static_cast<std::uint64_t>(lastDeviceAudioTime_.value) -
                                          static_cast<std::uint64_t>(firstDeviceAudioTime_.value));
    // After a single buffer first and last are the same, so dd is 0 and the division must not be
    // reached.
    if (dd == 0 || tl == 0) {
        return kNominalSkew;
    }
    const double skew = td * (dl * td / tl) / dd;
    return std::isfinite(skew) ? skew : kNominalSkew;
}

// The result speaks only of writing: unknown kinds and unknown asyn subtypes send nothing and
// return true, so the session goes on.
bool AppleCableProtocol::handlePacket(std::span<const std::uint8_t> bytes, SampleBufferSink& sink) {
    const CableReader body(bytes);
    const std::uint32_t kind = body.u32(0, "truncated Apple packet type");
    switch (kind) {
        case tag::kAsyn: {
            const std::uint32_t subtype = body.u32(12, kShortAsyn);
            if (subtype == tag::kEat) {
                const SampleBuffer buffer =
                    parseSampleBuffer(bytes, kAsynHeaderSize, tag::kEat, sink);
                noteAudioTime(buffer.presentationTime);
                return true;
            }
            if (subtype == tag::kFeed) {
                parseSampleBuffer(bytes, kAsynHeaderSize, tag::kFeed, sink);
                // Sent only after the buffer has been parsed, so a truncated "feed" throws without
                // asking for another.
                return send(needPacket_);
            }
            return true;
        }
        case tag::kPing:
            return send(pingPacket());
        case tag::kSync:
            return handleSync(body);
        default:
            sink.warning("苹果未知类型包");
            return true;
    }
}

bool AppleCableProtocol::handleSync(const CableReader& body) {
    body.require(0, kSyncHeaderSize, kShortSync);
    const std::uint64_t clockRef = body.u64(4, kShortSync);
    const std::uint32_t subtype = body.u32(12, kShortSync);
    const std::uint64_t correlation = body.u64(16, kShortSync);
    const char* const payloadText = "truncated Apple sync payload";
    switch (subtype) {
        case tag::kAfmt:
            return send(replyAfmt(correlation));
        case tag::kClok:
            // The PC's reference is derived from the one in the request, and the clock restarts,
            // so later "time" answers count from this moment.
            timeClockRef_ = clockRef + 0x10000;
            timeClock_ = SessionClock{timeClockRef_, 1000000000, 1.0, clock_()};
            return send(reply28(correlation, timeClockRef_));
        case tag::kCvrp: {
            const std::uint64_t deviceVideo = body.u64(24, payloadText);
            deviceVideoClockRef_ = deviceVideo;
            // Built on the audio reference stored by "cwpa"; if none has come, that is 0 and the
            // result is just 0x1000AF.
            localVideoClockRef_ = deviceAudioClockRef_ + 0x1000AF;
            // The rebuilt packet is kept, so later "feed" packets are answered with this video
            // reference too.
            needPacket_ = needPacket(deviceVideo);
            return send(needPacket_) && send(reply28(correlation, localVideoClockRef_));
        }
        case tag::kCwpa: {
            const std::uint64_t deviceAudio = body.u64(24, payloadText);
            deviceAudioClockRef_ = deviceAudio;
            localAudioClockRef_ = deviceAudio + 1000;
            audioClock_ = SessionClock{localAudioClockRef_, 1000000000, 1.0, clock_()};
            const std::vector<std::uint8_t> hpd1 = hpd1Packet();
            // The && chain fixes the order, with hpd1 both before and after the reply, and stops
            // at the first write that fails.
            return send(hpd1) && send(reply28(correlation, localAudioClockRef_)) && send(hpd1) &&
                   send(hpa1Packet(deviceAudio));
        }
        case tag::kGo:
            return send(reply24(correlation));
        case tag::kSkew:
            return send(replySkew(correlation, currentSkew()));
        case tag::kStop:
            audioTimingStarted_ = false;
            return send(reply24(correlation));
        case tag::kTime:
            return send(replyTime(correlation, now(timeClock_)));
        default:
            return true;
    }
}

}  // namespace receivers::qtcapture
