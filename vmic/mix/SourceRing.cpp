/*
 * Buffers 16-bit stereo audio between a pushing and a pulling side and, in pull, discards queued
 * audio so that latency stays bounded. Both push paths end in pushLocked, which gives up the
 * oldest bytes when the ring is full. pull works out a discard from missed ticks, caps and capture
 * metadata, then reads a block, corrects slow drift by a frame or two and ramps over the joins.
 * pushedTotal_ minus fill_ is the stream position of the next byte to read, and the discontinuity
 * and stale marks are positions on that same scale. allocate has to run before any audio is kept.
 */
#include "vmic/mix/SourceRing.h"

#include <algorithm>
#include <cstring>

#include "vmic/mix/DriftInterpolator.h"
#include "vmic/mix/MixMath.h"

namespace vmic {

namespace {
constexpr std::int64_t kFrameBytes = 4;
constexpr std::int64_t kFullBlock = 1920;
}  // namespace

// Rounds down to whole frames with one frame as the least: 10 bytes become 8, and 0 or a negative
// size becomes 4. Until this has run storage_ is empty, so pushes return 0 and pull yields
// silence.
void SourceRing::allocate(std::int64_t bytes) {
    std::lock_guard lock(mutex_);
    capacity_ = std::max<std::int64_t>(4, bytes & ~std::int64_t{3});
    storage_.assign(static_cast<std::size_t>(capacity_), 0);
    resetStateLocked();
}

void SourceRing::clear() {
    std::lock_guard lock(mutex_);
    std::fill(storage_.begin(), storage_.end(), 0);
    resetStateLocked();
}

// With lastPullTick_ back at 0 the next pull counts as the first one and owes nothing for the
// ticks before it.
void SourceRing::resetStateLocked() {
    readOffset_ = writeOffset_ = fill_ = 0;
    pushedTotal_ = 0;
    droppedSincePull_ = 0;
    silentFrames_ = 0;
    mediaDebt_ = 0;
    lastPullTick_ = 0;
    pulledOnce_ = lastPullFull_ = false;
    lastOut_ = rampFrom_ = Frame{};
    rampLength_ = 64;
    rampRemaining_ = 0;
    history_ = {};
    historyValid_ = false;
    shortfall_ = 0;
    highSince_ = excessSince_ = 0;
    excessMin_ = 0;
    rateTick_ = rateTotal_ = 0;
    driftBudget_ = 0;
    packetCount_ = previousPacketTotal_ = 0;
    packetInterval_ = maxPacketBytes_ = 0;
    staleMark_ = 0;
    discontinuityPending_ = false;
    discontinuityAt_ = 0;
    lastEstimatedPacket_ = 0;
    highFillCount_ = 0;
    highFillMin_ = 0;
}

std::int64_t SourceRing::push(const void* data, std::int64_t bytes) {
    std::lock_guard lock(mutex_);
    if (storage_.empty() || bytes <= 0 || data == nullptr) {
        return 0;
    }
    pushLocked(static_cast<const std::uint8_t*>(data), bytes);
    return std::min(bytes, capacity_);
}

// The running total takes in the whole input, dropped bytes included, so stream positions stay
// true after an overflow. With capacity 8 and fill 4, a push of 12 bytes skips its own first 4,
// drops the 4 queued ones and counts 8 as dropped.
void SourceRing::pushLocked(const std::uint8_t* data, std::int64_t n) {
    pushedTotal_ += static_cast<std::uint64_t>(n);
    if (n > capacity_) {
        droppedSincePull_ += n - capacity_;
        data += n - capacity_;
        n = capacity_;
    }
    if (fill_ + n > capacity_) {
        const std::int64_t excess = fill_ + n - capacity_;
        droppedSincePull_ += excess;
        readOffset_ = (readOffset_ + excess) % capacity_;
        fill_ = capacity_ - n;
    }
    std::int64_t left = n;
    while (left > 0) {
        // At this point n is at most capacity_, so two copies are enough: up to the end of
        // storage, then from its start.
        const std::int64_t chunk = std::min(left, capacity_ - writeOffset_);
        std::memcpy(storage_.data() + writeOffset_, data, static_cast<std::size_t>(chunk));
        writeOffset_ = (writeOffset_ + chunk) % capacity_;
        data += chunk;
        left -= chunk;
    }
    fill_ += n;
}

std::int64_t SourceRing::capturePush(const std::int16_t* frames, std::int64_t frameCount,
                                     std::int64_t maxPacketFrames, std::int64_t before,
                                     std::int64_t stale) {
    std::lock_guard lock(mutex_);
    if (storage_.empty() || frameCount <= 0 || frames == nullptr) {
        return 0;
    }
    // pushedTotal_ is still the start of this packet, so the difference is the distance between
    // the starts of the last two capture pushes. The first push has no predecessor to measure
    // from.
    if (packetCount_ != 0) {
        packetInterval_ = std::min<std::int64_t>(
            static_cast<std::int64_t>(pushedTotal_ - previousPacketTotal_), capacity_);
    }
    previousPacketTotal_ = pushedTotal_;
    packetCount_ += 1;
    maxPacketBytes_ = kFrameBytes * maxPacketFrames;
    if (stale != 0) {
        staleMark_ = pushedTotal_ + static_cast<std::uint64_t>(kFrameBytes * stale);
    }
    // A count at or above frameCount means the packet has no break. With 480 frames and 100 before
    // the break, the mark lies 400 bytes past the packet's start. The marks must be set before
    // pushLocked moves pushedTotal_.
    if (before < frameCount) {
        discontinuityPending_ = true;
        discontinuityAt_ = pushedTotal_ + static_cast<std::uint64_t>(
                                              kFrameBytes * std::max<std::int64_t>(before, 0));
        staleMark_ = 0;
    }
    const std::int64_t bytes = kFrameBytes * frameCount;
    pushLocked(reinterpret_cast<const std::uint8_t*>(frames), bytes);
    return std::min(bytes, capacity_);
}

void SourceRing::discardLocked(std::int64_t bytes) {
    bytes = std::clamp<std::int64_t>(bytes, 0, fill_);
    if (capacity_ > 0) {
        readOffset_ = (readOffset_ + bytes) % capacity_;
    }
    fill_ -= bytes;
}

void SourceRing::readLocked(std::uint8_t* out, std::int64_t bytes) {
    peekLocked(out, bytes);
    discardLocked(bytes);
}

// Does not check against fill_, so callers must ask for no more than is queued or they would copy
// old ring contents.
void SourceRing::peekLocked(std::uint8_t* out, std::int64_t bytes) const {
    std::int64_t pos = readOffset_;
    while (bytes > 0) {
        const std::int64_t chunk = std::min(bytes, capacity_ - pos);
        std::memcpy(out, storage_.data() + pos, static_cast<std::size_t>(chunk));
        out += chunk;
        bytes -= chunk;
        pos = (pos + chunk) % capacity_;
    }
}

// Counts exact zero frames only, in bytes. The four-byte read needs readOffset_ on a frame
// boundary, which holds as long as audio enters and leaves in whole frames.
std::int64_t SourceRing::leadingSilenceLocked(std::int64_t limit) const {
    limit = std::min(limit, fill_) & ~std::int64_t{3};
    std::int64_t pos = readOffset_;
    std::int64_t zeros = 0;
    while (zeros < limit) {
        std::uint32_t frame = 0;
        std::memcpy(&frame, storage_.data() + pos, 4);
        if (frame != 0) {
            break;
        }
        zeros += 4;
        pos = (pos + 4) % capacity_;
    }
    return zeros;
}

// Returns the leading silence that can go without an audible join, and raises or replaces skip
// with the total discard wanted. pull later compares the final discard with the returned value to
// decide whether the join needs a ramp.
std::int64_t SourceRing::tailEstimateLocked(std::int64_t a, std::int64_t lag, std::int64_t avail,
                                            std::int64_t missed, bool cut, std::int64_t& skip) {
    // Runs once per capture push, so highFillCount_ counts pulls that saw a new packet, not all
    // pulls.
    if (packetCount_ == lastEstimatedPacket_) {
        return 0;
    }
    lastEstimatedPacket_ = packetCount_;
    std::int64_t est = (lastPullTick_ == 0 || missed != 0) ? avail : (avail > a ? avail - a : 0);
    // Padding already played took the place of audio that may have arrived since. The estimate may
    // grow by that amount, but it leaves at least the lag, the packet interval or the largest
    // packet in the ring, whichever is greatest.
    if (shortfall_ != 0 && packetInterval_ != 0 && !cut) {
        const std::int64_t l = std::max({lag, packetInterval_, maxPacketBytes_});
        if (fill_ > l) {
            est = std::max(est, std::min(shortfall_, fill_ - l));
        }
    }
    std::int64_t silence = 0;
    // Silence can vanish unheard only if the last output frame was zero and no ramp is running.
    // For a block of 1920 bytes, a silent run shorter than 480 bytes is left alone unless the
    // whole estimate is silent.
    if (est >= a / 4 && lastOut_.left == 0 && lastOut_.right == 0 && rampRemaining_ == 0) {
        const std::int64_t zeros = leadingSilenceLocked(est);
        if (zeros >= est) {
            silence = est & ~std::int64_t{3};
        } else {
            silence = zeros >= a / 4 ? zeros : 0;
        }
    }
    skip = std::max(skip, silence);
    if (lastPullTick_ == 0) {
        // On the first pull the backlog goes, unless dropping the silence alone leaves less than a
        // block above the lag. With 3840 available and 2880 silent, only the 2880 go and 960 bytes
        // of sound survive.
        skip = (silence != 0 && avail >= silence && avail - silence < a) ? silence : avail;
        highFillCount_ = 0;
        return silence;
    }
    if (missed != 0 || cut) {
        skip = avail;
        highFillCount_ = 0;
        return silence;
    }
    // Less than one and a half blocks above the lag is normal jitter and restarts the count.
    if (2 * avail < 3 * a) {
        highFillCount_ = 0;
        return silence;
    }
    if (highFillCount_ == 0) {
        highFillCount_ = 1;
        highFillMin_ = avail;
    } else {
        highFillMin_ = std::min(highFillMin_, avail);
        highFillCount_ += 1;
        // Three high estimates in a row show a standing surplus, and the lowest of them is what
        // was never needed. Readings of 3840, 2880 and 4800 with a block of 1920 give a skip of
        // 960.
        if (highFillCount_ >= 3) {
            skip = std::max(skip, highFillMin_ - a);
            highFillCount_ = 0;
        }
    }
    return silence;
}

void SourceRing::pull(std::uint8_t* out, std::int64_t a, std::uint64_t tick, std::int64_t lag,
                      PullKind kind, bool controlled) {
    std::lock_guard lock(mutex_);
    a = std::max<std::int64_t>(0, a) & ~std::int64_t{3};
    if (storage_.empty() || a == 0) {
        std::memset(out, 0, static_cast<std::size_t>(std::max<std::int64_t>(a, 0)));
        return;
    }
    lag = std::max<std::int64_t>(0, lag);
    const std::int64_t callerLag = lag;

    // 1-2. What the ticks nobody pulled owe, less what overflow discarded.
    const std::int64_t missed = (lastPullTick_ != 0 && tick > lastPullTick_)
                                    ? static_cast<std::int64_t>(tick - lastPullTick_ - 1) * a
                                    : 0;
    std::int64_t skip = 0;
    if (kind == PullKind::Media) {
        // Media carries its debt across pulls, because audio that has not arrived yet cannot be
        // discarded now. Bytes lost to overflow have already paid part of it.
        mediaDebt_ += missed;
        mediaDebt_ -= std::min(droppedSincePull_, mediaDebt_);
        skip = mediaDebt_;
    } else {
        skip = missed - std::min(droppedSincePull_, missed);
    }

    // 3. Tracked capture rings follow discontinuities and keep the last packet.
    bool cut = false;
    const bool tracked = kind == PullKind::Stream && controlled && packetCount_ > 0;
    if (tracked) {
        // The mark is followed only if the read position has not passed it; either way it is used
        // up. Even when nothing is left to discard, the join counts as a cut.
        if (discontinuityPending_) {
            const std::uint64_t readTotal = pushedTotal_ - static_cast<std::uint64_t>(fill_);
            if (readTotal <= discontinuityAt_) {
                discardLocked(static_cast<std::int64_t>(discontinuityAt_ - readTotal));
                cut = true;
            }
            discontinuityPending_ = false;
        }
        // Keeps the newest capture packet out of the discard by raising the lag to the part of it
        // still queued. callerLag keeps the value that was passed in, for the tail estimate.
        lag = std::max(
            lag, std::min(static_cast<std::int64_t>(pushedTotal_ - previousPacketTotal_), fill_));
    }

    // 4. Latency caps.
    if (kind == PullKind::Monitor) {
        if (fill_ > a + lag) {
            skip = fill_ - lag;
        }
    } else if (kind == PullKind::Stream) {
        // The gap between trigger and target stops repeated small cuts: above twelve blocks plus
        // lag, the fill falls to three blocks plus lag.
        if (fill_ > 12 * a + lag) {
            skip = std::max(skip, fill_ - 3 * a - lag);
        }
    }

    // 5.
    const std::int64_t avail =
        kind == PullKind::Media ? fill_ : std::max<std::int64_t>(0, fill_ - lag);

    // 6. Excess hold: twenty ticks with more than two blocks of excess bring
    // the fill down to one block above the lag.
    if (kind == PullKind::Stream && controlled) {
        if (excessSince_ != 0 && missed == 0 && droppedSincePull_ == 0 && skip == 0 &&
            avail > 2 * a) {
            // Tracks the lowest excess of the hold, since only that much was surplus throughout. A
            // minimum of 5760 with a block of 1920 discards 3840.
            excessMin_ = excessMin_ == 0 ? avail : std::min(excessMin_, avail);
            if (tick - excessSince_ >= 20) {
                if (excessMin_ > 2 * a) {
                    skip = excessMin_ - a;
                }
                excessSince_ = 0;
            }
        } else {
            excessSince_ = tick;
            excessMin_ = avail > 2 * a ? avail : 0;
        }
    } else {
        excessSince_ = 0;
    }

    // 7. Tail estimate and late capture audio.
    std::int64_t tail = 0;
    std::int64_t staleSkip = 0;
    if (tracked) {
        tail = tailEstimateLocked(a, callerLag, avail, missed, cut, skip);
        const std::int64_t lagPacket = std::max(callerLag, maxPacketBytes_);
        const std::uint64_t readTotal = pushedTotal_ - static_cast<std::uint64_t>(fill_);
        // Late frames are dropped only as far as padding was already played for them, and never
        // below one largest packet or the caller's lag.
        if (staleMark_ > readTotal && fill_ > lagPacket) {
            staleSkip = std::min(
                {static_cast<std::int64_t>(staleMark_ - readTotal), shortfall_, fill_ - lagPacket});
        }
    }

    // 8-10. Discard.
    std::int64_t v = std::max({tail, staleSkip, std::min(avail, skip)});
    v = std::clamp<std::int64_t>(v, 0, fill_) & ~std::int64_t{3};
    // Must be worked out before droppedSincePull_ is cleared. Discarding no more than the silent
    // tail is not a cut and needs no ramp.
    cut = cut || droppedSincePull_ != 0 || v > tail;
    discardLocked(v);
    if (tracked && v > 0) {
        highFillCount_ = 0;
    }
    if (kind == PullKind::Media) {
        mediaDebt_ -= std::min(mediaDebt_, v);
    }
    droppedSincePull_ = 0;

    // 11. Queue rate sample: a producer at most 1/300 fast earns the right to
    // drop exactly its surplus.
    if (kind == PullKind::Queue) {
        // Samples over windows of 200 ticks, restarted when ticks were missed. At 1920 bytes a
        // tick, 384000 are consumed; a surplus of 640 is within the limit of 1280 and gives a
        // budget of 160 frames. A larger surplus earns nothing.
        if (rateTick_ == 0 || missed != 0 || tick - rateTick_ >= 200) {
            driftBudget_ = 0;
            if (rateTick_ != 0 && missed == 0) {
                const auto pushed = static_cast<std::int64_t>(pushedTotal_ - rateTotal_);
                const auto consumed = static_cast<std::int64_t>(tick - rateTick_) * a;
                if (pushed > consumed && pushed - consumed <= consumed / 300) {
                    driftBudget_ = (pushed - consumed) / kFrameBytes;
                }
            }
            rateTick_ = tick;
            rateTotal_ = pushedTotal_;
        }
    }

    // 12. Drift threshold.
    const bool eligible = kind == PullKind::Stream || kind == PullKind::Queue;
    if (eligible) {
        const std::int64_t threshold = (kind == PullKind::Stream && controlled) ? a : 3 * a;
        // The threshold is at least one block, so the 4 extra bytes guarantee that a whole frame
        // is still queued after the block is read, ready for the frame drop below.
        if (fill_ >= threshold + lag + 4) {
            if (highSince_ == 0 || missed != 0) {
                highSince_ = tick;
            }
        } else {
            highSince_ = 0;
        }
    }

    // 13.
    if (!(kind == PullKind::Media && lastPullTick_ == 0 && fill_ == 0)) {
        lastPullTick_ = tick;
    }

    // 14. Deliver.
    const std::int64_t n = std::min(fill_, a);
    readLocked(out, n);
    std::memset(out + n, 0, static_cast<std::size_t>(a - n));
    if (kind == PullKind::Queue) {
        silentFrames_ += static_cast<std::uint64_t>((a - n) / kFrameBytes);
    }
    // Silence played in place of media audio has to be made up by discarding the same amount when
    // it arrives.
    if (kind == PullKind::Media && lastPullTick_ != 0) {
        mediaDebt_ += a - n;
    }

    auto* samples = reinterpret_cast<std::int16_t*>(out);
    // 15. History candidate.
    std::array<Frame, kHistoryFrames> candidate{};
    bool candidateTaken = false;
    // Taken from the untouched samples, before compress, stretch or a ramp can change the block.
    if (eligible && n == kFullBlock) {
        std::memcpy(candidate.data(), out + kFullBlock - kHistoryFrames * kFrameBytes,
                    kHistoryFrames * kFrameBytes);
        candidateTaken = true;
    }

    // 16. Frame drop for a fast producer.
    if (eligible && highSince_ != 0 && tick - highSince_ >= 100 && a == kFullBlock &&
        historyValid_ && !cut && v == 0 && (kind != PullKind::Queue || driftBudget_ > 0)) {
        if (kind == PullKind::Queue) {
            --driftBudget_;
        }
        Frame extra;
        if (fill_ >= kFrameBytes) {
            readLocked(reinterpret_cast<std::uint8_t*>(&extra), kFrameBytes);
        }
        std::array<Frame, kHistoryFrames> after{};
        const std::int64_t peekBytes = std::min<std::int64_t>(fill_, kHistoryFrames * kFrameBytes);
        peekLocked(reinterpret_cast<std::uint8_t*>(after.data()), peekBytes);
        // Past the ring's data the signal is held at its last value.
        const Frame last =
            peekBytes > 0 ? after[static_cast<std::size_t>(peekBytes / kFrameBytes - 1)] : extra;
        for (auto i = static_cast<std::size_t>(peekBytes / kFrameBytes); i < after.size(); ++i) {
            after[i] = last;
        }
        // The next block follows the extra frame, so the history is the last 23 frames of this
        // block plus that one. It has to be copied before compress rewrites the samples.
        std::array<Frame, kHistoryFrames> newHistory{};
        std::memcpy(newHistory.data(), out + (kBlockFrames - (kHistoryFrames - 1)) * kFrameBytes,
                    (kHistoryFrames - 1) * kFrameBytes);
        newHistory[kHistoryFrames - 1] = extra;
        DriftInterpolator::compress(samples, reinterpret_cast<const std::int16_t*>(history_.data()),
                                    reinterpret_cast<const std::int16_t*>(&extra),
                                    reinterpret_cast<const std::int16_t*>(after.data()));
        candidate = newHistory;
    }

    // 17.
    historyValid_ = candidateTaken;
    if (candidateTaken) {
        history_ = candidate;
    }

    // 18. Frame insertion for a slightly slow producer.
    std::int64_t count = n / kFrameBytes;
    // One or two missing frames are filled by stretching. Raising count makes the steps below
    // treat the block as full, with no shortfall and no ramp into padding.
    if (kind == PullKind::Stream && a == kFullBlock && (count == 478 || count == 479)) {
        DriftInterpolator::stretch(samples, static_cast<int>(count));
        count = kBlockFrames;
    }

    // 19.
    const std::int64_t frames = a / kFrameBytes;
    // Sums padding over consecutive empty pulls and starts afresh once audio arrives. A pull of
    // 240 out of 480 frames gives 960, an empty one after it 2880, and a full one 0.
    shortfall_ =
        tracked ? std::min(capacity_, (n == 0 ? shortfall_ : 0) + kFrameBytes * (frames - count))
                : 0;

    // 20-21. Ramps over cuts and into padding.
    if ((pulledOnce_ && (cut || lastPullFull_ != (count > 0))) || (tracked && cut)) {
        rampFrom_ = lastOut_;
        rampLength_ = rampRemaining_ = 64;
    }
    for (std::int64_t i = 0; i < frames; ++i) {
        // A ramp may outlast the block: with 450 of 480 frames delivered, 30 ramp frames play now
        // and the other 34 in a following empty pull.
        if (i == count && i > 0) {
            rampFrom_ = lastOut_;
            rampLength_ = rampRemaining_ = 64;
        }
        std::int16_t* frame = samples + 2 * i;
        if (rampRemaining_ > 0) {
            frame[0] = rampSample(frame[0], rampFrom_.left, rampRemaining_, rampLength_);
            frame[1] = rampSample(frame[1], rampFrom_.right, rampRemaining_, rampLength_);
            --rampRemaining_;
        }
        lastOut_ = Frame{frame[0], frame[1]};
    }

    // 22.
    pulledOnce_ = true;
    lastPullFull_ = count == frames;
}

// Leaves the tick, ramp and drift state alone, so pull does not learn that audio was taken here.
std::int64_t SourceRing::take(std::uint8_t* out, std::int64_t maxBytes) {
    std::lock_guard lock(mutex_);
    const std::int64_t n = std::clamp<std::int64_t>(maxBytes, 0, fill_);
    if (n > 0) {
        readLocked(out, n);
    }
    return n;
}

std::int64_t SourceRing::fillBytes() const {
    std::lock_guard lock(mutex_);
    return fill_;
}

std::int64_t SourceRing::capacity() const {
    std::lock_guard lock(mutex_);
    return capacity_;
}

std::uint64_t SourceRing::silentFrames() const {
    std::lock_guard lock(mutex_);
    return silentFrames_;
}

SourceRing::CaptureMetadata SourceRing::captureMetadata() const {
    std::lock_guard lock(mutex_);
    return {packetCount_,          maxPacketBytes_,  staleMark_,
            discontinuityPending_, discontinuityAt_, pushedTotal_};
}

// Leaves both outputs untouched when the lock is busy, so the caller must check the result before
// using them.
bool SourceRing::tryReadCounters(std::int64_t& fill, std::uint64_t& silentFrames) const {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) {
        return false;
    }
    fill = fill_;
    silentFrames = silentFrames_;
    return true;
}

}  // namespace vmic
