/*
 * Passes PCM blocks from the producer of the current session to two consumer slots. beginSession
 * installs a token; write checks it, cuts the input into chunks and, for each enabled slot, either
 * calls the direct reader or copies into the ring. Writers and control operations exclude each
 * other through lock_. read stays outside that lock and claims blocks by compare-exchange on
 * readIndex, which is also how it notices a reset. Blocks left from an older session stay in the
 * ring until read discards them by their token.
 */
#include "media/pcmhub/SourcePcmHub.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace media {

SourcePcmHub& SourcePcmHub::instance() {
    // Trivially destructible, so it stays usable by producers that still run
    // while the process exits.
    static SourcePcmHub hub;
    return hub;
}

// Null for a value outside the two slots; callers must test for it before using the result.
SourcePcmHub::Slot* SourcePcmHub::slotFor(SourcePcmConsumer slot,
                                          std::array<Slot, kSlotCount>& slots) {
    const auto index = static_cast<std::uint8_t>(slot);
    return index < kSlotCount ? &slots[index] : nullptr;
}

const SourcePcmHub::Slot* SourcePcmHub::slotFor(SourcePcmConsumer slot,
                                                const std::array<Slot, kSlotCount>& slots) {
    const auto index = static_cast<std::uint8_t>(slot);
    return index < kSlotCount ? &slots[index] : nullptr;
}

// The exchange returns the old value, so seeing 0 means this thread took the lock. Acquire pairs
// with the release in unlock, which makes the previous holder's changes visible. The lock is not
// recursive: a holder that calls this again spins forever.
void SourcePcmHub::lock() {
    while (lock_.exchange(1, std::memory_order_acquire) == 1) {
        std::this_thread::yield();
    }
}

void SourcePcmHub::unlock() {
    lock_.store(0, std::memory_order_release);
}

// fetch_add returns the value before the addition, so the first call sees 0 and yields token 1.
// Tokens are drawn before locking: with two simultaneous calls, the one that gets the lock last
// becomes current, even if its token is the lower one.
std::uint64_t SourcePcmHub::beginSession() {
    std::uint64_t previous = nextSession_.fetch_add(1, std::memory_order_relaxed);
    if (previous == ~std::uint64_t{0}) {
        // The counter wrapped to 0; a token is never 0.
        previous = nextSession_.fetch_add(1, std::memory_order_relaxed);
    }
    const std::uint64_t token = previous + 1;
    // Waits for a running write to finish, so the token cannot change in the middle of its chunks.
    lock();
    currentSession_.store(token, std::memory_order_release);
    unlock();
    return token;
}

// A producer that ends late cannot stop its successor: ending token 1 after token 2 began leaves 2
// current.
void SourcePcmHub::endSession(std::uint64_t token) {
    if (token == 0) {
        return;
    }
    lock();
    if (currentSession_.load(std::memory_order_relaxed) == token) {
        currentSession_.store(0, std::memory_order_release);
    }
    unlock();
}

// The session may change right after this returns, so write and read compare tokens themselves.
std::uint64_t SourcePcmHub::currentSession() const {
    return currentSession_.load(std::memory_order_acquire);
}

bool SourcePcmHub::isConsumerEnabled(SourcePcmConsumer slot) const {
    const Slot* s = slotFor(slot, slots_);
    return s != nullptr && s->enabled.load(std::memory_order_acquire);
}

// Moving readIndex up to writeIndex empties the ring: with 9 written and 6 read, three blocks
// vanish, and droppedBlocks does not count them. A read that is copying at that moment fails its
// compare-exchange and returns false. Enabling an already enabled slot discards its backlog too.
void SourcePcmHub::setConsumerEnabled(SourcePcmConsumer slot, bool enabled) {
    Slot* s = slotFor(slot, slots_);
    if (s == nullptr) {
        return;
    }
    lock();
    s->enabled.store(false, std::memory_order_release);
    s->directReader = nullptr;
    s->directContext = nullptr;
    s->readIndex.store(s->writeIndex.load(std::memory_order_relaxed), std::memory_order_release);
    s->enabled.store(enabled, std::memory_order_release);
    unlock();
}

void SourcePcmHub::setDirectReader(SourcePcmConsumer slot, DirectReader reader, void* context) {
    Slot* s = slotFor(slot, slots_);
    if (s == nullptr) {
        return;
    }
    if (reader == nullptr) {
        // Must stay ahead of lock(), because setConsumerEnabled takes the same lock.
        setConsumerEnabled(slot, false);
        return;
    }
    // Under the lock: a write that calls the previous reader has finished,
    // and every later write sees the new one.
    lock();
    s->enabled.store(false, std::memory_order_release);
    s->readIndex.store(s->writeIndex.load(std::memory_order_relaxed), std::memory_order_release);
    // Function and context change together under the lock, so a write cannot pair one reader with
    // another's context.
    s->directReader = reader;
    s->directContext = context;
    s->enabled.store(true, std::memory_order_release);
    unlock();
}

void SourcePcmHub::write(std::uint64_t token, const std::int16_t* data, std::uint32_t frames,
                         std::int32_t sampleRate, std::int32_t channels, std::int64_t timestampUs) {
    // These limits protect the code below: a positive rate avoids a division by zero, and at most
    // 8 channels keeps a 2048-frame chunk within the block's 16384 samples.
    if (token == 0 || data == nullptr || frames == 0 || sampleRate <= 0 || channels < 1 ||
        channels > kSourcePcmMaxChannels) {
        return;
    }
    // An early refusal without the lock. The session can still change before the lock is taken;
    // ring blocks then carry the old token and are discarded in read, while the direct path checks
    // again.
    if (token != currentSession_.load(std::memory_order_acquire)) {
        return;
    }
    if (!slots_[0].enabled.load(std::memory_order_acquire) &&
        !slots_[1].enabled.load(std::memory_order_acquire)) {
        return;
    }
    // A writer never waits: a held lock costs this write, not time.
    if (lock_.exchange(1, std::memory_order_acquire) == 1) {
        // No counter records this loss. A direct reader that calls write also ends here, as its
        // own caller holds the lock.
        return;
    }
    // 5000 frames become chunks of 2048, 2048 and 904. A chunk is at most what remains, so frames
    // - offset cannot go below zero.
    for (std::uint32_t offset = 0; offset < frames;) {
        const std::uint32_t chunk = std::min(kSourcePcmMaxFrames, frames - offset);
        std::int64_t chunkTime = kSourcePcmNoTimestamp;
        if (timestampUs != kSourcePcmNoTimestamp) {
            // Computed from the whole offset, so rounding does not add up: at 48000 Hz, offset
            // 2048 gives 42666 us and 4096 gives 85333, not 85332. The 64-bit product cannot
            // overflow.
            const std::uint64_t offsetUs =
                std::uint64_t{offset} * 1000000u / static_cast<std::uint64_t>(sampleRate);
            // Unsigned addition wraps, where a signed overflow would be undefined.
            chunkTime =
                static_cast<std::int64_t>(static_cast<std::uint64_t>(timestampUs) + offsetUs);
        }
        const std::int16_t* chunkData =
            data + std::size_t{offset} * static_cast<std::size_t>(channels);
        const std::size_t sampleCount = std::size_t{chunk} * static_cast<std::size_t>(channels);
        // Slots are handled independently; a drop in one does not keep the chunk from the other.
        for (int index = 0; index < kSlotCount; ++index) {
            Slot& s = slots_[static_cast<std::size_t>(index)];
            if (!s.enabled.load(std::memory_order_relaxed)) {
                continue;
            }
            if (s.directReader != nullptr) {
                // Handed over at once; a session replaced since the check
                // above (under this lock the value is exact) is not.
                if (token != currentSession_.load(std::memory_order_relaxed)) {
                    s.droppedBlocks.fetch_add(1, std::memory_order_relaxed);
                    continue;
                }
                const SourcePcmBlockHeader header{token, sampleRate, channels, chunk, chunkTime};
                s.directReader(s.directContext, header, chunkData);
                s.directBlocks.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            // Relaxed is enough for writeIndex, which changes only under the lock held here. The
            // acquire on readIndex pairs with the reader's exchange, so its copy is complete
            // before the place is reused.
            const std::uint64_t w = s.writeIndex.load(std::memory_order_relaxed);
            const std::uint64_t r = s.readIndex.load(std::memory_order_acquire);
            // With w = 20 and r = 4 all 16 places are taken and the new block is lost, not the
            // oldest. With r = 5 it goes to place 20 % 16 = 4.
            if (w - r >= kRingBlocks) {
                s.droppedBlocks.fetch_add(1, std::memory_order_relaxed);
                s.fullRingDrops.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            SourcePcmBlock& block = s.blocks[w % kRingBlocks];
            block.header.sessionToken = token;
            block.header.sampleRate = sampleRate;
            block.header.channels = channels;
            block.header.frames = chunk;
            block.header.timestampUs = chunkTime;
            std::memcpy(block.samples, chunkData, sampleCount * sizeof(std::int16_t));
            // Stored last with release, so a reader that sees the new index also sees the finished
            // header and samples.
            s.writeIndex.store(w + 1, std::memory_order_release);
        }
        offset += chunk;
    }
    unlock();
}

bool SourcePcmHub::read(SourcePcmConsumer slot, std::int16_t* destination,
                        std::uint64_t capacitySamples, SourcePcmBlockHeader* header) {
    Slot* s = slotFor(slot, slots_);
    if (s == nullptr || destination == nullptr || header == nullptr ||
        !s->enabled.load(std::memory_order_acquire)) {
        return false;
    }
    for (;;) {
        // readIndex is loaded before writeIndex: writeIndex only grows and is never behind, so w -
        // r cannot wrap below zero.
        std::uint64_t r = s->readIndex.load(std::memory_order_acquire);
        const std::uint64_t w = s->writeIndex.load(std::memory_order_acquire);
        if (r == w) {
            return false;
        }
        // With r = 10 and w = 20, reading jumps to 16 and six blocks count as dropped, which
        // bounds the delay to four blocks.
        if (w - r > kMaxReadBacklog) {
            const std::uint64_t skipTo = w - kMaxReadBacklog;
            // A concurrent backlog reset wins; start over from its index.
            if (!s->readIndex.compare_exchange_strong(r, skipTo, std::memory_order_acq_rel)) {
                continue;
            }
            s->droppedBlocks.fetch_add(skipTo - r, std::memory_order_relaxed);
            r = skipTo;
        }
        // While readIndex stays at r, writers stop at r + 16 and leave this block alone.
        const SourcePcmBlock& block = s->blocks[r % kRingBlocks];
        const std::uint64_t current = currentSession_.load(std::memory_order_acquire);
        const std::uint64_t samples =
            std::uint64_t{block.header.frames} * static_cast<std::uint64_t>(block.header.channels);
        // After endSession the current token is 0, so whatever is still queued is stale. The loop
        // then empties the ring and returns false.
        const bool stale = current == 0 || block.header.sessionToken != current;
        const bool tooLarge = !stale && samples > capacitySamples;
        if (stale || tooLarge) {
            // A failed exchange means a reset already discarded the block, so it is not counted
            // here.
            if (s->readIndex.compare_exchange_strong(r, r + 1, std::memory_order_acq_rel)) {
                s->droppedBlocks.fetch_add(1, std::memory_order_relaxed);
            }
            if (tooLarge) {
                return false;
            }
            continue;
        }
        *header = block.header;
        std::memcpy(destination, block.samples, samples * sizeof(std::int16_t));
        // The slot's backlog was reset while copying (consumer disabled or
        // re-enabled): what was copied no longer belongs to the reader.
        if (!s->readIndex.compare_exchange_strong(r, r + 1, std::memory_order_acq_rel)) {
            // destination and header are already overwritten here, so callers must ignore both
            // when the result is false.
            return false;
        }
        return true;
    }
}

// Covers full rings, backlog skips, stale or oversized blocks in read, and direct blocks whose
// session was replaced. It leaves out writes refused by the lock and backlogs discarded by a
// reset.
std::uint64_t SourcePcmHub::droppedBlocks(SourcePcmConsumer slot) const {
    const Slot* s = slotFor(slot, slots_);
    return s == nullptr ? 0 : s->droppedBlocks.load(std::memory_order_relaxed);
}

std::uint64_t SourcePcmHub::fullRingDrops(SourcePcmConsumer slot) const {
    const Slot* s = slotFor(slot, slots_);
    return s == nullptr ? 0 : s->fullRingDrops.load(std::memory_order_relaxed);
}

// Neither counter is reset when the slot changes mode: 10 blocks stored in the ring and then 5
// handed to a direct reader give 15.
std::uint64_t SourcePcmHub::writtenBlocks(SourcePcmConsumer slot) const {
    const Slot* s = slotFor(slot, slots_);
    return s == nullptr ? 0
                        : s->writeIndex.load(std::memory_order_acquire) +
                              s->directBlocks.load(std::memory_order_relaxed);
}

std::uint64_t SourcePcmHub::queuedBlocks(SourcePcmConsumer slot) const {
    const Slot* s = slotFor(slot, slots_);
    if (s == nullptr) {
        return 0;
    }
    const std::uint64_t w = s->writeIndex.load(std::memory_order_acquire);
    const std::uint64_t r = s->readIndex.load(std::memory_order_acquire);
    return w - r;
}

}  // namespace media
