#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct AVPacket;

// Clones of the packets of the current group of pictures (the last key frame
// and everything after it), oldest first, so that an overflowing Android
// Wi-Fi queue can restart decoding at once from the current key frame.
//
// Limits: at most 180 clones, 67108864 bytes and 5 s between the first and
// the last clone's timestamp; breaking any of them clears the whole cache.
//
// Threads: one thread (the connection's reader); no locks.
namespace media {

class GopCache {
public:
    static constexpr std::size_t kMaxPackets = 180;
    static constexpr std::uint64_t kMaxBytes = 67108864;
    static constexpr std::int64_t kMaxSpanUs = 5000000;

    GopCache() = default;
    ~GopCache();
    GopCache(const GopCache&) = delete;
    GopCache& operator=(const GopCache&) = delete;

    // Keeps a clone of `packet`; `isKey` starts a new group. Non-key packets
    // are ignored while the cache is empty.
    void cache(const AVPacket* packet, bool isKey);
    void clear();
    // Fresh clones of every cached packet, oldest first; empty when any clone
    // fails (the cache itself is unchanged). The caller owns the clones.
    std::vector<AVPacket*> cloneAll() const;

    bool empty() const { return packets_.empty(); }
    std::size_t size() const { return packets_.size(); }
    std::uint64_t bytes() const { return bytes_; }
    const AVPacket* front() const { return packets_.empty() ? nullptr : packets_.front(); }

private:
    std::deque<AVPacket*> packets_;  // owned clones
    std::uint64_t bytes_ = 0;
};

}  // namespace media
