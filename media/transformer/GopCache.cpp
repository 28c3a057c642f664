/*
 * Keeps clones of the packets since the last key frame. cache() starts over at a key frame,
 * appends what follows and drops the whole group once a limit is passed; cloneAll() hands out
 * separate clones, so the caller can free them while the cache keeps its own.
 */
#include "media/transformer/GopCache.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include <new>

namespace media {

GopCache::~GopCache() {
    clear();
}

void GopCache::clear() {
    for (AVPacket* packet : packets_) {
        av_packet_free(&packet);
    }
    packets_.clear();
    bytes_ = 0;
}

void GopCache::cache(const AVPacket* packet, bool isKey) {
    if (packet == nullptr || packet->data == nullptr || packet->size <= 0) {
        return;
    }
    if (isKey) {
        clear();
    } else if (packets_.empty()) {
        return;
    }
    AVPacket* clone = av_packet_clone(packet);
    if (clone == nullptr) {
        if (isKey) {
            clear();
        }
        return;
    }
    try {
        packets_.push_back(clone);
    } catch (const std::bad_alloc&) {
        av_packet_free(&clone);
        clear();
        return;
    }
    bytes_ += static_cast<std::uint64_t>(clone->size);
    bool overLimit = packets_.size() > kMaxPackets || bytes_ > kMaxBytes;
    if (!overLimit && packets_.size() >= 2) {
        const std::int64_t first = packets_.front()->pts;
        const std::int64_t last = packets_.back()->pts;
        // The span counts only when both timestamps are non-negative and ascending, so packets
        // without one are not measured: 0 to 5000000 stays, 5000001 clears.
        overLimit = first >= 0 && last >= 0 && last > first && last - first > kMaxSpanUs;
    }
    if (overLimit) {
        // Later packets are ignored until the next key frame.
        clear();
    }
}

std::vector<AVPacket*> GopCache::cloneAll() const {
    std::vector<AVPacket*> clones;
    clones.reserve(packets_.size());
    for (const AVPacket* packet : packets_) {
        AVPacket* clone = av_packet_clone(packet);
        if (clone == nullptr) {
            for (AVPacket* made : clones) {
                av_packet_free(&made);
            }
            return {};
        }
        clones.push_back(clone);
    }
    return clones;
}

}  // namespace media
