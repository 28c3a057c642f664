#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "media/pcmhub/SourcePcmBlock.h"

// Process-wide fan-out of the cast's decoded sound.
//
// Whichever producer currently plays the cast sound (cast audio decoder,
// AirPlay audio player, local media player) begins a session and writes
// interleaved signed 16-bit blocks under its token. Up to two consumers read
// them back, each from its own slot: slot 0 feeds the virtual microphone
// bridge, slot 1 the live-stream audio capture. Every enabled slot is a ring of
// 16 blocks in static storage; nothing here allocates.
//
// Threads: every operation may be called from any thread. Writers never wait
// for the lock or for a reader's thread: a write that meets the lock held is
// dropped whole, a full ring drops the block for that slot and counts it.
// Each slot has exactly one reading thread; `read` takes no lock. A reader
// more than 4 blocks behind skips to the newest 4 (counted as dropped). A
// reader with nothing to read polls again later (nothing wakes it), so a
// write costs the copies and nothing else.
//
// A slot may instead have a direct reader (setDirectReader): every block of
// the current session is handed to it inside the write, on the writer's
// thread, under the hub's lock, and never queued. No thread wakes for it, and
// it takes the blocks in write order, at once. Writes are serialised by the
// lock, so the reader is never called twice at the same time; after the call
// that ends it (setConsumerEnabled or another setDirectReader) returns, it
// is not called again. A direct reader must be quick, must not wait for
// another writer, and must not call the hub's locking operations
// (setConsumerEnabled, setDirectReader, beginSession, endSession).
namespace media {

class SourcePcmHub {
public:
    static constexpr std::uint64_t kRingBlocks = 16;
    static constexpr std::uint64_t kMaxReadBacklog = 4;
    static constexpr int kSlotCount = 2;

    // Takes one block of the current session: its header and its
    // frames x channels interleaved samples (valid only during the call).
    using DirectReader = void (*)(void* context, const SourcePcmBlockHeader& header,
                                  const std::int16_t* samples);

    // The process-wide hub; zero-filled at program load, never destroyed.
    static SourcePcmHub& instance();

    // Separate instances exist only for tests; the program uses instance().
    SourcePcmHub() = default;
    SourcePcmHub(const SourcePcmHub&) = delete;
    SourcePcmHub& operator=(const SourcePcmHub&) = delete;

    // Draws a new token (never 0; the first is 1) and makes it current.
    std::uint64_t beginSession();
    // Token 0: nothing. Otherwise ends the session only if `token` is current.
    void endSession(std::uint64_t token);
    // 0 when no session is current.
    std::uint64_t currentSession() const;

    bool isConsumerEnabled(SourcePcmConsumer slot) const;
    // Discards the slot's backlog and ends its direct reader, then stores
    // the flag.
    void setConsumerEnabled(SourcePcmConsumer slot, bool enabled);
    // Enables the slot with `reader` (called with `context`) taking its
    // blocks inside every write; the backlog is discarded and the ring stays
    // empty. A null reader is setConsumerEnabled(slot, false).
    void setDirectReader(SourcePcmConsumer slot, DirectReader reader, void* context);

    // Appends `frames` frames (cut into blocks of at most 2048) to every
    // enabled slot. Ignored for a stale token, bad arguments, no enabled slot
    // or a held lock. `timestampUs` is the first frame's time or
    // kSourcePcmNoTimestamp.
    void write(std::uint64_t token, const std::int16_t* data, std::uint32_t frames,
               std::int32_t sampleRate, std::int32_t channels, std::int64_t timestampUs);

    // Takes the next block of the current session from `slot` into
    // `destination` (room for `capacitySamples` samples) and `header`. False
    // when nothing could be delivered. A block larger than the capacity is
    // consumed and counted as dropped.
    bool read(SourcePcmConsumer slot, std::int16_t* destination, std::uint64_t capacitySamples,
              SourcePcmBlockHeader* header);

    // Diagnostics (0 for an invalid slot).
    std::uint64_t droppedBlocks(SourcePcmConsumer slot) const;
    // The part of droppedBlocks refused by a full ring at write time.
    std::uint64_t fullRingDrops(SourcePcmConsumer slot) const;
    // Blocks ever stored into the slot or handed to its direct reader, and
    // blocks waiting in it now.
    std::uint64_t writtenBlocks(SourcePcmConsumer slot) const;
    std::uint64_t queuedBlocks(SourcePcmConsumer slot) const;

private:
    struct Slot {
        std::array<SourcePcmBlock, kRingBlocks> blocks;
        // Running counters; block n sits at n mod 16. writeIndex is stored
        // only by a writer holding lock_ (release); readIndex by the reader
        // (compare-exchange) and by setConsumerEnabled under lock_.
        std::atomic<std::uint64_t> readIndex{0};
        std::atomic<std::uint64_t> writeIndex{0};
        std::atomic<std::uint64_t> droppedBlocks{0};
        std::atomic<std::uint64_t> fullRingDrops{0};
        std::atomic<bool> enabled{false};
        // Changed and called only under lock_.
        DirectReader directReader = nullptr;
        void* directContext = nullptr;
        std::atomic<std::uint64_t> directBlocks{0};
    };

    static Slot* slotFor(SourcePcmConsumer slot, std::array<Slot, kSlotCount>& slots);
    static const Slot* slotFor(SourcePcmConsumer slot, const std::array<Slot, kSlotCount>& slots);
    void lock();
    void unlock();

    std::array<Slot, kSlotCount> slots_;
    std::atomic<std::uint64_t> nextSession_{0};
    std::atomic<std::uint64_t> currentSession_{0};  // changed under lock_
    // Spin-lock word: 0 free, 1 held. Guards currentSession_ changes, the
    // enabled flags with their backlog reset, and block copies with their
    // writeIndex updates.
    std::atomic<std::uint32_t> lock_{0};
};

}  // namespace media
