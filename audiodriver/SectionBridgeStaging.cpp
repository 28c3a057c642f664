// The staging ring of the section bridge: the PASSIVE-level pulls from the
// section, the DISPATCH-level take of single frames with small top-ups, and
// the trimming that bounds latency (drift control in buffered mode, a hard
// cap in direct mode, discarding audio a late capture stream cannot use).
#include <algorithm>
#include <cstring>

#include "audiodriver/DriverTags.h"
#include "audiodriver/SectionBridge.h"
#include "audiodriver/SectionWords.h"
#include "platform/portdriver/HighResTimer.h"
#include "platform/portdriver/PerformanceCounter.h"

namespace audiodriver {

namespace {

// Each call loads the four words afresh, so pullLockedCopy can run it a second time before copying
// and catch a header that changed after the first check.
bool headerFormatValidNow(const SharedAudioHeader* h) {
    return loadWord(h->blockAlign) == vmic::kBlockAlign &&
           loadWord(h->sampleRate) == vmic::kSampleRate &&
           loadWord(h->channels) == vmic::kChannels &&
           loadWord(h->bitsPerSample) == vmic::kBitsPerSample;
}

// Running minimum in which a negative current value means no sample yet: (-1, 4800) gives 4800,
// then (4800, 3840) gives 3840.
std::int32_t minNonNegative(std::int32_t current, std::int32_t value) {
    return current < 0 ? value : std::min(current, value);
}

}  // namespace

// The caller that moves state_ from 0 to -1 allocates the buffer; others poll in 10 microsecond
// stalls until the outcome is stored. State 2 makes later calls fail at once, and freeStagingRing
// leaves it alone because it acts on state 1 only.
pd::NtStatus SectionBridge::initStagingRing() {
    for (;;) {
        std::int32_t state = state_.load();
        if (state == 1) {
            return pd::kStatusSuccess;
        }
        if (state == 2) {
            return pd::kStatusInsufficientResources;
        }
        if (state == -1) {
            pd::stallExecutionMicroseconds(10);
            continue;
        }
        if (!state_.compare_exchange_strong(state, -1)) {
            continue;
        }
        auto* buffer = static_cast<std::uint8_t*>(
            pd::allocatePool(pd::PoolType::NonPagedNx, kRingSize, kTagStream));
        {
            pd::SpinLockGuard guard(stagingLock_);
            writePos_ = readPos_ = fill_ = 0;
            windowStartQpc_ = 0;
            windowMin_ = -1;
            size_ = buffer != nullptr ? kRingSize : 0;
            buffer_ = buffer;
        }
        underrunBytes_.store(0);
        // Stored last, so a thread that reads state 1 finds the buffer, size and positions already
        // in place.
        state_.store(buffer != nullptr ? 1 : 2);
        return buffer != nullptr ? pd::kStatusSuccess : pd::kStatusInsufficientResources;
    }
}

// Empties the ring and forgets all timing. The next frame taken carries the discontinuity flag,
// and clearing synchronised_ stops top-ups from the section until pullBuffered has validated the
// header again.
void SectionBridge::resetStagingLocked() {
    writePos_ = readPos_ = fill_ = 0;
    windowMin_ = -1;
    windowStartQpc_ = 0;
    topUpBackoff_ = 0;
    underrunDebt_ = 0;
    debtStartQpc_ = 0;
    lastFillQpc_ = 0;
    lastCaptureFillQpc_ = 0;
    discontinuity_ = true;
    synchronised_ = false;
    if (buffer_ != nullptr) {
        std::memset(buffer_, 0, static_cast<std::size_t>(size_));
    }
}

void SectionBridge::resetStagingRing() {
    if (state_.load() != 1) {
        return;
    }
    pd::SpinLockGuard guard(stagingLock_);
    if (buffer_ != nullptr) {
        resetStagingLocked();
    }
}

// The exchange from 1 to 0 lets one caller through, so the buffer is freed once. The pointer is
// detached under the lock and freed after it; code that takes the lock later sees a null buffer
// and size 0 and moves nothing.
void SectionBridge::freeStagingRing() {
    std::int32_t ready = 1;
    if (!state_.compare_exchange_strong(ready, 0)) {
        return;
    }
    std::uint8_t* buffer = nullptr;
    {
        pd::SpinLockGuard guard(stagingLock_);
        buffer = buffer_;
        buffer_ = nullptr;
        size_ = writePos_ = readPos_ = fill_ = 0;
    }
    if (buffer != nullptr) {
        pd::freePool(buffer, kTagStream);
    }
}

// Unlike a full reset this keeps the staged audio and positions. With windowMin_ at -1,
// computeDriftDrop opens a new window on its next call.
void SectionBridge::restartDriftTrackersLocked() {
    windowMin_ = -1;
    windowStartQpc_ = 0;
    underrunDebt_ = 0;
}

// Accepts only what fits and returns that count, so callers must expect a short push. The loop
// splits the copy at the end of the ring: 512 bytes at writePos_ 30592 go as 128 bytes, then 384
// at position 0.
std::int32_t SectionBridge::pushStagingLocked(const std::uint8_t* bytes, std::int32_t n) {
    if (buffer_ == nullptr || n <= 0) {
        return 0;
    }
    const std::int32_t accepted = std::min(n, size_ - fill_);
    std::int32_t done = 0;
    while (done < accepted) {
        const std::int32_t stretch = std::min(accepted - done, size_ - writePos_);
        std::memcpy(buffer_ + writePos_, bytes + done, static_cast<std::size_t>(stretch));
        writePos_ = (writePos_ + stretch) % size_;
        done += stretch;
    }
    fill_ += accepted;
    return accepted;
}

std::int32_t SectionBridge::pushStaging(const std::uint8_t* bytes, std::int32_t n) {
    pd::SpinLockGuard guard(stagingLock_);
    return pushStagingLocked(bytes, n);
}

// Needs stagingLock_, which guards mdlView_. The offset and fill are loaded once and the range
// tests run on those copies, so callers must use the returned values instead of reading the header
// again.
SectionBridge::SectionCheck SectionBridge::checkSectionForDpc(std::uint32_t generation) const {
    SectionCheck check;
    const SharedAudioHeader* h = mdlView_;
    if (h == nullptr) {
        return check;
    }
    check.readOffset = loadSigned(h->readOffset);
    check.filled = loadSigned(h->filledBytes);
    const auto ring = static_cast<std::int32_t>(mdlRingSize_);
    // Header and ring size must equal the sizes recorded with the MDL, since all later pointer
    // arithmetic relies on those. Direct mode fails the check, and both positions must lie on
    // 4-byte frame boundaries.
    check.valid = loadWord(h->active) != 0 && loadWord(h->generation) == generation &&
                  loadWord(h->directMode) == 0 && loadWord(h->magic) == vmic::kSectionMagic &&
                  loadWord(h->version) == vmic::kSectionVersion &&
                  loadWord(h->headerSize) == mdlHeaderSize_ &&
                  loadWord(h->ringSize) == mdlRingSize_ &&
                  loadWord(h->blockAlign) == vmic::kBlockAlign &&
                  loadWord(h->sampleRate) == vmic::kSampleRate &&
                  loadWord(h->bitsPerSample) == vmic::kBitsPerSample &&
                  loadWord(h->channels) == vmic::kChannels && check.readOffset >= 0 &&
                  check.readOffset < ring && check.filled >= 0 && check.filled <= ring &&
                  check.readOffset % 4 == 0 && check.filled % 4 == 0;
    return check;
}

// Caller holds stagingLock_ and the header's readerLock, and n must not exceed the checked fill.
// The sum is formed in 64 bits before the wrap.
std::int32_t SectionBridge::skipSectionBytes(std::int32_t readOffset, std::int32_t n,
                                             bool countDropped) {
    SharedAudioHeader* h = mdlView_;
    const auto ring = static_cast<std::int32_t>(mdlRingSize_);
    const std::int32_t newOffset =
        static_cast<std::int32_t>((static_cast<std::int64_t>(readOffset) + n) % ring);
    exchangeWord(h->readOffset, static_cast<std::uint32_t>(newOffset));
    // Changed by a delta, not overwritten with a value worked out from the earlier check, so bytes
    // the writer has added since then stay counted.
    addWord(h->filledBytes, -n);
    if (countDropped) {
        addWord(h->droppedBytes, n);
    }
    return newOffset;
}

// Moves at most kChunk bytes per call, which bounds the time spent under the spin lock. Caller
// holds both stagingLock_ and readerLock and passes a position and fill that checkSectionForDpc
// accepted.
std::int32_t SectionBridge::copySectionToStaging(std::int32_t readOffset, std::int32_t available,
                                                 std::int32_t want) {
    SharedAudioHeader* h = mdlView_;
    if (h == nullptr || buffer_ == nullptr) {
        return 0;
    }
    // want may be negative, as when pullBuffered finds more than kStagingTarget already staged;
    // the result is then 0 and nothing moves.
    const std::int32_t n = std::min({want, available, size_ - fill_, kChunk});
    if (n <= 0) {
        return 0;
    }
    const auto ring = static_cast<std::int32_t>(mdlRingSize_);
    const std::uint8_t* ringBytes = reinterpret_cast<const std::uint8_t*>(h) + mdlHeaderSize_;
    std::int32_t from = readOffset;
    std::int32_t done = 0;
    while (done < n) {
        // Either ring may wrap inside the copy, so each stretch ends at whichever comes first: the
        // end of the section ring, the end of the staging ring, or the request.
        const std::int32_t stretch = std::min({n - done, ring - from, size_ - writePos_});
        std::memcpy(buffer_ + writePos_, ringBytes + from, static_cast<std::size_t>(stretch));
        from = (from + stretch) % ring;
        writePos_ = (writePos_ + stretch) % size_;
        done += stretch;
    }
    fill_ += n;
    // The section space is given back only after the bytes have been copied out; doing this
    // earlier would let the writer overwrite them during the copy.
    exchangeWord(h->readOffset, static_cast<std::uint32_t>((readOffset + n) % ring));
    addWord(h->filledBytes, -n);
    return n;
}

// Buffered latency in bytes: staged audio plus, while synchronised, what still waits in the
// section. A shared fill word outside the ring's range is ignored.
std::int32_t SectionBridge::levelLocked() const {
    std::int32_t level = fill_;
    if (synchronised_ && mdlView_ != nullptr) {
        const std::int32_t filled = loadSigned(mdlView_->filledBytes);
        if (filled >= 0 && filled <= static_cast<std::int32_t>(mdlRingSize_)) {
            level += filled;
        }
    }
    return level;
}

// Takes and releases both locks on every pass, so single-frame takes can run between chunks.
// Staging is filled only to kStagingTarget: from empty, with 11520 bytes wanted and no takes in
// between, the passes move 512, 512, 512, 384 and then 0, giving 1920. The rest stays in the
// section for topUpStaging.
std::int32_t SectionBridge::pullBuffered(std::int32_t requestBytes, std::uint32_t generation,
                                         std::int64_t now, std::int64_t oneSecond) {
    std::int32_t movedSoFar = 0;
    std::int32_t target = 0;
    bool firstPass = true;
    for (;;) {
        pd::SpinLockGuard guard(stagingLock_);
        SharedAudioHeader* h = mdlView_;
        // A reader lock already held ends the pull instead of being waited for, because spinning
        // here would hold stagingLock_ at DISPATCH.
        if (h == nullptr || !compareExchangeWord(h->readerLock, 0, 1)) {
            break;
        }
        SectionCheck check = checkSectionForDpc(generation);
        if (loadWord(h->resetRequest) != 0 || !check.valid) {
            exchangeWord(h->readerLock, 0);
            break;
        }
        if (firstPass) {
            firstPass = false;
            // Resynchronising keeps only the newest 1920 bytes, 10 ms of audio: a fill of 9600
            // skips 7680. A completely full ring is emptied instead.
            if (resyncPending_) {
                const std::int32_t keep = check.filled == static_cast<std::int32_t>(mdlRingSize_)
                                              ? 0
                                              : std::min(check.filled, kResyncKeep);
                if (check.filled - keep > 0) {
                    check.readOffset =
                        skipSectionBytes(check.readOffset, check.filled - keep, true);
                }
                check.filled = keep;
                resyncPending_ = false;
            }
            // Runs in the first pass only, so one pull makes one drift decision. Staged bytes have
            // already been trimmed inside the call; the result is the part to skip in the section
            // and never exceeds check.filled.
            const std::int32_t drop = computeDriftDrop(check.filled, now, oneSecond);
            if (drop > 0) {
                check.readOffset = skipSectionBytes(check.readOffset, drop, true);
                check.filled -= drop;
            }
            // A request of 0 means everything available. The mask below rounds down to whole
            // 4-byte frames.
            target =
                (requestBytes != 0 && requestBytes < check.filled) ? requestBytes : check.filled;
            target &= ~3;
            // From here on takeStagingFrame may top up directly from the section, and it compares
            // the header against this generation to notice a restarted writer.
            syncedGeneration_ = generation;
            synchronised_ = true;
        }
        const std::int32_t moved = copySectionToStaging(
            check.readOffset, check.filled, std::min(kStagingTarget - fill_, target - movedSoFar));
        if (moved > 0) {
            topUpBackoff_ = 0;
        }
        exchangeWord(h->readerLock, 0);
        if (moved == 0) {
            break;
        }
        movedSoFar += moved;
        if (movedSoFar >= target) {
            break;
        }
    }
    return movedSoFar;
}

// Works through the mapped view and holds readerLock for the whole copy, taking stagingLock_ only
// for brief steps. Every exit after the lock is gained must go through release, or later pulls
// would find the section locked.
std::int32_t SectionBridge::pullLockedCopy(std::int32_t requestBytes, bool direct,
                                           std::uint32_t generation, std::uint32_t headerSize,
                                           std::uint32_t ringSize, std::int64_t now,
                                           std::int64_t oneSecond) {
    SharedAudioHeader* h = mappedView();
    if (h == nullptr || !compareExchangeWord(h->readerLock, 0, 1)) {
        return 0;
    }
    const auto ring = static_cast<std::int32_t>(ringSize);
    auto headerStillValid = [&] {
        return loadWord(h->resetRequest) == 0 && loadWord(h->active) != 0 &&
               loadWord(h->magic) == vmic::kSectionMagic &&
               loadWord(h->version) == vmic::kSectionVersion && headerFormatValidNow(h) &&
               loadWord(h->generation) == generation && loadWord(h->headerSize) == headerSize &&
               loadWord(h->ringSize) == ringSize;
    };
    auto offsetValid = [&](std::int32_t offset) {
        return offset >= 0 && offset < ring && offset % 4 == 0;
    };
    auto release = [&](std::int32_t result) {
        exchangeWord(h->readerLock, 0);
        return result;
    };
    std::int32_t available = loadSigned(h->filledBytes);
    std::int32_t readOffset = loadSigned(h->readOffset);
    if (!headerStillValid() || available < 4 || available > ring || available % 4 != 0 ||
        !offsetValid(readOffset)) {
        return release(0);
    }
    auto skip = [&](std::int32_t n) {
        readOffset = static_cast<std::int32_t>((static_cast<std::int64_t>(readOffset) + n) % ring);
        exchangeWord(h->readOffset, static_cast<std::uint32_t>(readOffset));
        addWord(h->filledBytes, -n);
        addWord(h->droppedBytes, n);
    };
    if (resyncPending_) {
        const std::int32_t keep =
            (direct || available == ring) ? 0 : std::min(available, kResyncKeep);
        if (available - keep > 0) {
            skip(available - keep);
        }
        available = keep;
        resyncPending_ = false;
    }
    // Direct mode has a hard cap in place of drift control. Above 15360 bytes in total, 80 ms,
    // both the staged and the section audio are thrown away: 4000 staged plus 12000 waiting
    // exceeds it, so nothing is kept.
    if (direct) {
        std::int32_t staged = 0;
        if (state_.load() == 1) {
            pd::SpinLockGuard guard(stagingLock_);
            staged = std::clamp(fill_, 0, size_);
            fill_ = staged;
        }
        if (available + staged > kDirectCap) {
            resetStagingRing();
            if (available > 0) {
                skip(available);
            }
            // Discarding counts as activity too, although the call returns 0.
            lastActivityQpc_.store(now);
            return release(0);
        }
    } else {
        std::int32_t drop = 0;
        {
            pd::SpinLockGuard guard(stagingLock_);
            drop = computeDriftDrop(available, now, oneSecond);
        }
        if (drop > 0) {
            skip(drop);
            available -= drop;
        }
    }
    if (requestBytes != 0) {
        available = std::min(available, requestBytes);
    }
    available &= ~3;
    // The offset is loaded and the header checked again, because the other process may have
    // changed either since the first check.
    readOffset = loadSigned(h->readOffset);
    if (!headerStillValid() || !offsetValid(readOffset)) {
        return release(0);
    }
    const std::uint8_t* ringBytes = reinterpret_cast<const std::uint8_t*>(h) + headerSize;
    // The view may be paged out, and a page fault is not allowed while a spin lock is held. Bytes
    // therefore pass through this stack buffer, and only the push into staging takes the lock.
    std::uint8_t chunk[kChunk];
    std::int32_t moved = 0;
    while (moved < available) {
        const std::int32_t n = std::min(kChunk, available - moved);
        std::int32_t from = readOffset;
        for (std::int32_t done = 0; done < n;) {
            const std::int32_t stretch = std::min(n - done, ring - from);
            std::memcpy(chunk + done, ringBytes + from, static_cast<std::size_t>(stretch));
            from = (from + stretch) % ring;
            done += stretch;
        }
        // A full staging ring shortens the push. The section advances by the accepted count alone,
        // so the remainder is read again by the next pull.
        const std::int32_t accepted = pushStaging(chunk, n);
        if (accepted == 0) {
            break;
        }
        // Keeps the copy ahead of the header updates that hand the space back to the writer.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        readOffset = (readOffset + accepted) % ring;
        exchangeWord(h->readOffset, static_cast<std::uint32_t>(readOffset));
        addWord(h->filledBytes, -accepted);
        moved += accepted;
        if (accepted < n) {
            break;
        }
    }
    if (moved > 0) {
        lastActivityQpc_.store(pd::performanceCounterNow());
        lastChangeCounter_.store(loadWord(h->changeCounter));
    }
    return release(moved);
}

// Decides how many bytes to discard to bound latency. It removes the oldest staged bytes itself
// and returns what the caller must still skip in the section. Caller holds stagingLock_; now and
// oneSecond are in performance counter ticks.
std::int32_t SectionBridge::computeDriftDrop(std::int32_t available, std::int64_t now,
                                             std::int64_t oneSecond) {
    if (lastFillQpc_ == 0) {
        lastFillQpc_ = now;
    }
    const std::int32_t level = fill_ + available;
    std::int64_t cap = level;
    const std::int64_t elapsed = now - lastFillQpc_;
    // When no capture fill has been noted for over 20 ms, the next one will want the audio for
    // that gap, so cap protects it. After 30 ms with level 11520, 5760 bytes are due and at most
    // 11520 - 5760 - 1924 = 3836 may go. From two seconds on, nothing is dropped.
    if (elapsed > oneSecond / 50) {
        if (elapsed >= 2 * oneSecond) {
            return 0;
        }
        const std::int64_t consumed =
            (elapsed / oneSecond) * 192000 + ((elapsed % oneSecond) * 48000 / oneSecond) * 4;
        cap = std::max<std::int64_t>(0, level - consumed - kConsumptionSlack);
    }
    std::int32_t drop = 0;
    // Emergency trim: more than 23040 bytes, 120 ms, is cut to 7680, so level 24000 asks for a
    // drop of 16320, still subject to cap.
    if (level > kOverflowLimit) {
        drop = level - kOverflowTarget;
        windowMin_ = -1;
        windowStartQpc_ = now;
    } else if (windowMin_ > kWindowFloor && windowStartQpc_ != 0) {
        if (now - windowStartQpc_ >= oneSecond / 5) {
            // Same measure as levelLocked, which counts section bytes only while synchronised, so
            // the minimum and the current level are comparable.
            const std::int32_t current = synchronised_ ? level : fill_;
            drop = std::max(0, std::min(windowMin_, current) - kReserve);
            windowMin_ = -1;
            windowStartQpc_ = now;
        }
    } else {
        windowMin_ = -1;
        windowStartQpc_ = now;
    }
    // Each frame missed in an underrun is recorded as debt, since its audio may still arrive late
    // and add latency. Debt is cancelled if another trim already applies, if the level is at or
    // below kWindowFloor, or if 100 ms pass without settling it.
    if (underrunDebt_ != 0 && available != 0) {
        if (drop != 0 || level <= kWindowFloor) {
            underrunDebt_ = 0;
        } else if (debtStartQpc_ == 0) {
            debtWindowMin_ = -1;
            lastDebtCheckQpc_ = now;
            debtStartQpc_ = now;
        } else if (now - debtStartQpc_ > oneSecond / 10) {
            underrunDebt_ = 0;
        } else if (debtWindowMin_ >= 0 && now - lastDebtCheckQpc_ >= oneSecond / 50) {
            const std::int32_t m =
                std::min(debtWindowMin_, synchronised_ ? level : fill_) - kReserve;
            if (m <= 0) {
                underrunDebt_ = 0;
            } else {
                windowStartQpc_ = now;
                const auto r =
                    static_cast<std::int32_t>(std::min<std::int64_t>({underrunDebt_, m, cap}));
                underrunDebt_ -= r;
                drop = r;
                windowMin_ = -1;
            }
            debtWindowMin_ = -1;
            lastDebtCheckQpc_ = now;
        }
    }
    drop = static_cast<std::int32_t>(std::min<std::int64_t>(drop, cap));
    if (drop <= 0) {
        return 0;
    }
    // Staged audio is older than section audio, so it goes first: a drop of 3840 with 1920 staged
    // empties staging and returns 1920.
    const std::int32_t fromStaging = std::min(drop, fill_);
    if (size_ > 0) {
        readPos_ = (readPos_ + fromStaging) % size_;
    }
    fill_ -= fromStaging;
    discontinuity_ = true;
    return drop - fromStaging;
}

// Called under stagingLock_ when staging is empty. It tries the reader lock once and never waits.
// After a failure the next 47 calls return at once, so a retry comes on the 48th, about 1 ms later
// at one call per 48 kHz frame.
void SectionBridge::topUpStaging() {
    if (!synchronised_) {
        return;
    }
    if (topUpBackoff_ > 0) {
        --topUpBackoff_;
        return;
    }
    SharedAudioHeader* h = mdlView_;
    if (h == nullptr || !compareExchangeWord(h->readerLock, 0, 1)) {
        topUpBackoff_ = kTopUpBackoff;
        return;
    }
    const SectionCheck check = checkSectionForDpc(syncedGeneration_);
    if (loadWord(h->resetRequest) != 0 || !check.valid ||
        copySectionToStaging(check.readOffset, check.filled, kChunk) == 0) {
        topUpBackoff_ = kTopUpBackoff;
    }
    exchangeWord(h->readerLock, 0);
}

// Returns one stereo frame, or zero samples with taken false on an underrun, so the caller gets
// silence without special handling.
StagingFrame SectionBridge::takeStagingFrame() {
    StagingFrame frame;
    if (state_.load() != 1) {
        return frame;
    }
    std::uint8_t bytes[4] = {};
    {
        pd::SpinLockGuard guard(stagingLock_);
        // A reset request, a new generation or an inactive writer makes the staged audio obsolete.
        // It is discarded, and clearing synchronised_ keeps topUpStaging away from the section.
        if (synchronised_ && mdlView_ != nullptr) {
            const SharedAudioHeader* h = mdlView_;
            if (loadWord(h->resetRequest) != 0 || loadWord(h->generation) != syncedGeneration_ ||
                loadWord(h->active) == 0) {
                readPos_ = writePos_;
                fill_ = 0;
                discontinuity_ = true;
                synchronised_ = false;
            }
        }
        if (fill_ == 0) {
            topUpStaging();
        }
        if (size_ < 4 || fill_ < 4) {
            // Only buffered mode repays debt, which is limited to the ring size. Zeroing
            // debtStartQpc_ makes computeDriftDrop restart its observation with every new
            // underrun.
            if (!directMode_.load()) {
                underrunDebt_ = std::min(size_, underrunDebt_ + 4);
                debtStartQpc_ = 0;
            }
            underrunBytes_.fetch_add(4);
        } else {
            if (readPos_ < 0 || readPos_ > size_ - 4) {
                readPos_ = 0;
            }
            for (int i = 0; i < 4; ++i) {
                bytes[i] = buffer_[(readPos_ + i) % size_];
            }
            fill_ -= 4;
            readPos_ = (readPos_ + 4) % size_;
            frame.taken = true;
            frame.discontinuity = discontinuity_;
            discontinuity_ = false;
        }
        if (frame.taken) {
            // Sampled after the frame is removed, so the minima show how much was really left
            // over. These are the values computeDriftDrop bases its trims on.
            const std::int32_t level = levelLocked();
            if (underrunDebt_ != 0 && debtStartQpc_ != 0) {
                debtWindowMin_ = minNonNegative(debtWindowMin_, level);
            }
            windowMin_ = minNonNegative(windowMin_, level);
        }
    }
    // Samples are stored low byte first, left channel before right: bytes 0x34 0x12 give 0x1234.
    frame.left = static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
    frame.right = static_cast<std::int16_t>(bytes[2] | (bytes[3] << 8));
    return frame;
}

// Every call refreshes the time from which computeDriftDrop estimates pending consumption; the
// capture time moves only when at least one whole block was requested.
void SectionBridge::noteCaptureFill(std::uint32_t requestedBytes, std::uint32_t blockAlign) {
    if (state_.load() != 1) {
        return;
    }
    const std::int64_t now = pd::performanceCounterNow();
    pd::SpinLockGuard guard(stagingLock_);
    lastFillQpc_ = now;
    if (requestedBytes >= blockAlign) {
        lastCaptureFillQpc_ = now;
    }
}

// Discards audio a late stream has already passed over, but keeps what the current write needs
// plus a margin. Both frame counts are converted from the stream's rate to 48 kHz.
void SectionBridge::dropStaleCapture(std::uint64_t skippedFrames, std::uint64_t writtenFrames,
                                     std::uint32_t streamRate) {
    if (streamRate == 0 || directMode_.load() || state_.load() != 1) {
        return;
    }
    // Rounded up so the write does not run short: 441 frames at 44100 Hz become 480, plus the 480
    // margin makes 960. Below, the skip is limited to two seconds of stream time, which also keeps
    // the multiplication small.
    const std::uint64_t needed = (writtenFrames * 48000 + streamRate - 1) / streamRate +
                                 static_cast<std::uint64_t>(kStaleMarginFrames);
    const std::uint64_t skipped =
        std::min<std::uint64_t>(skippedFrames, std::uint64_t{2} * streamRate) * 48000 / streamRate;
    pd::SpinLockGuard guard(stagingLock_);
    SharedAudioHeader* h = mdlView_;
    bool locked = false;
    std::int32_t sectionBytes = 0;
    SectionCheck check;
    // If the reader lock is busy, sectionBytes stays 0 and only staged audio can be trimmed.
    if (synchronised_ && h != nullptr && compareExchangeWord(h->readerLock, 0, 1)) {
        locked = true;
        check = checkSectionForDpc(syncedGeneration_);
        if (loadWord(h->resetRequest) == 0 && check.valid) {
            sectionBytes = check.filled;
        }
    }
    const std::uint64_t total = static_cast<std::uint64_t>(sectionBytes + fill_) / 4;
    // A completely full section whose whole backlog was skipped is dropped entirely, without
    // keeping the needed amount.
    const bool full = sectionBytes > 0 && sectionBytes == static_cast<std::int32_t>(mdlRingSize_) &&
                      skipped >= total;
    if (total > needed || full) {
        // With 2400 frames buffered, 960 needed and 1000 skipped, 1000 frames go, or 4000 bytes.
        // With 1920 bytes staged, the remaining 2080 are skipped in the section.
        const std::uint64_t frames = full ? total : std::min(skipped, total - needed);
        const auto bytes = static_cast<std::int32_t>(frames * 4);
        if (bytes != 0) {
            underrunDebt_ = 0;
            const std::int32_t fromStaging = std::min(bytes, fill_);
            if (size_ > 0) {
                readPos_ = (readPos_ + fromStaging) % size_;
            }
            fill_ -= fromStaging;
            const std::int32_t rest = std::min(bytes - fromStaging, sectionBytes);
            if (rest > 0) {
                skipSectionBytes(check.readOffset, rest, true);
            }
            // The old minimum included audio that is now gone, so the drift window must start
            // again.
            windowMin_ = -1;
            windowStartQpc_ = 0;
            discontinuity_ = true;
        }
    }
    if (locked) {
        exchangeWord(h->readerLock, 0);
    }
}

// Takes stagingLock_ itself, so it must not be called with that lock held.
SectionBridge::DriftState SectionBridge::driftStateForTest() {
    pd::SpinLockGuard guard(stagingLock_);
    return {fill_,        windowMin_,     windowStartQpc_, underrunDebt_,
            lastFillQpc_, discontinuity_, synchronised_};
}

// Places the read position at 0 and derives the write position from the fill, which must lie
// between 0 and size_. The buffer's contents are left as they are.
void SectionBridge::setDriftStateForTest(const DriftState& state) {
    pd::SpinLockGuard guard(stagingLock_);
    fill_ = state.fill;
    writePos_ = size_ > 0 ? state.fill % size_ : 0;
    readPos_ = 0;
    windowMin_ = state.windowMin;
    windowStartQpc_ = state.windowStartQpc;
    underrunDebt_ = state.underrunDebt;
    lastFillQpc_ = state.lastFillQpc;
    discontinuity_ = state.discontinuity;
    synchronised_ = state.synchronised;
}

}  // namespace audiodriver
