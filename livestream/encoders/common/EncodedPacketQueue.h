#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "livestream/encoders/common/EncoderClock.h"

extern "C" {
#include <libavcodec/packet.h>
}

// The bounded queue of encoded packet records inside each live-stream
// encoder, oldest first, and its sequence counter.
//
// Records are shared and never changed once queued: any number of readers
// may hold a record after the queue has dropped it. Every appended record
// gets the next sequence number (1 for the first after restart()), so
// sequences increase strictly from front to back; a reader that finds a gap
// knows it lost packets. When the queue holds more than its limit it trims:
// - TrimRule::WholeGroups (video): everything in front of the first key
//   frame after the oldest record goes in one step, so the queue starts
//   with a key frame; with no such key frame only the oldest record goes.
// - TrimRule::Oldest (sound): the oldest records go until the limit holds.
//
// Threads: none of its own; the owning encoder calls it under its state
// mutex.
namespace livestream {

enum class TrimRule { WholeGroups, Oldest };

template <typename Record, TrimRule Rule>
class EncodedPacketQueue {
public:
    explicit EncodedPacketQueue(std::size_t limit) : limit_(limit) {}

    // A new run: empty, numbering from 1 again.
    void restart() {
        records_.clear();
        nextSequence_ = 1;
    }
    // Empties the queue; the numbering goes on.
    void clear() { records_.clear(); }

    // Gives `record` the next sequence number, appends it and trims.
    void append(std::shared_ptr<Record> record) {
        record->sequence = nextSequence_++;
        records_.push_back(std::move(record));
        while (records_.size() > limit_) {
            if constexpr (Rule == TrimRule::WholeGroups) {
                const auto key = std::find_if(records_.begin() + 1, records_.end(),
                                              [](const auto& r) { return r->keyFrame; });
                if (key != records_.end()) {
                    records_.erase(records_.begin(), key);
                    continue;
                }
            }
            records_.pop_front();
        }
    }

    // The sequence of the newest record ever appended since restart(), 0
    // when none.
    std::uint64_t lastSequence() const { return nextSequence_ >= 2 ? nextSequence_ - 1 : 0; }
    bool hasAfter(std::uint64_t sequence) const {
        return !records_.empty() && records_.back()->sequence > sequence;
    }
    // The oldest queued record with a sequence above `sequence`; null when
    // none is queued.
    std::shared_ptr<Record> firstAfter(std::uint64_t sequence) const {
        const auto it = std::upper_bound(
            records_.begin(), records_.end(), sequence,
            [](std::uint64_t value, const auto& r) { return value < r->sequence; });
        return it != records_.end() ? *it : nullptr;
    }

    // The publisher's read, with the owner's mutex held through `lock`:
    // waits on `ready` up to `timeoutMs` (0 or less: one check) until
    // `stopped()` holds or a record newer than `afterSequence` is queued;
    // true with the oldest such record in `out` (it stays queued; it is
    // handed out also after the encoder stopped, while it is queued). The
    // previous content of `out` is released after the lock.
    template <typename Stopped>
    bool waitForAfter(std::unique_lock<std::mutex>& lock, std::condition_variable& ready,
                      Stopped stopped, std::uint64_t afterSequence, std::shared_ptr<Record>* out,
                      std::int64_t timeoutMs) const {
        if (out == nullptr) {
            return false;
        }
        const auto settled = [&] { return stopped() || hasAfter(afterSequence); };
        if (!settled()) {
            if (timeoutMs <= 0 || !ready.wait_until(lock, deadlineAfterMs(timeoutMs), settled)) {
                return false;
            }
        }
        std::shared_ptr<Record> found = firstAfter(afterSequence);
        if (!found) {
            return false;
        }
        std::shared_ptr<Record> previous = std::exchange(*out, std::move(found));
        lock.unlock();
        return true;
    }

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    const std::shared_ptr<Record>& front() const { return records_.front(); }
    const std::shared_ptr<Record>& back() const { return records_.back(); }

private:
    std::size_t limit_;
    std::deque<std::shared_ptr<Record>> records_;
    std::uint64_t nextSequence_ = 1;
};

// A new record holding a private copy of the packet's payload and its times
// (the caller sets the rest); null for a packet without payload. Throws
// std::bad_alloc when memory runs out.
template <typename Record>
std::shared_ptr<Record> recordOfPacket(const AVPacket& packet) {
    if (packet.data == nullptr || packet.size <= 0) {
        return nullptr;
    }
    auto bytes =
        std::make_shared<const std::vector<std::uint8_t>>(packet.data, packet.data + packet.size);
    auto record = std::make_shared<Record>();
    record->data = std::move(bytes);
    record->pts = packet.pts;
    record->dts = packet.dts;
    return record;
}

}  // namespace livestream
