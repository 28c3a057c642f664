/*
 * Passes packets from a producer to a consumer, each stamped with the serial current when it was
 * queued. The list and its counters change together under the mutex, while the counters are atomic
 * so that others can read them without it. A flush empties the list and raises the serial; an
 * abort makes put() and get() fail until init() is called again.
 */
#include "localmedia/player/LocalMediaPacketQueue.h"

#include <cerrno>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/error.h>
}

namespace localmedia {

namespace {
// Bytes a queued packet counts for beyond its payload (the item record).
constexpr int kItemOverheadBytes = 16;
}  // namespace

LocalMediaPacketQueue::~LocalMediaPacketQueue() {
    destroy();
}

int LocalMediaPacketQueue::init() {
    std::lock_guard<std::mutex> lock(mutex_);
    flushLocked();
    serial_.store(0);
    aborted_.store(false);
    return 0;
}

int LocalMediaPacketQueue::put(AVPacket* packet) {
    if (packet == nullptr) {
        return AVERROR(EINVAL);
    }
    AVPacket* held = av_packet_alloc();
    if (held == nullptr) {
        av_packet_unref(packet);
        return -1;
    }
    // From here the caller's packet is blank, whether or not the queue accepts the data.
    av_packet_move_ref(held, packet);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!aborted_.load()) {
            const int size = held->size;
            const std::int64_t duration = held->duration;
            items_.push_back(Item{held, serial_.load()});
            packetCount_.fetch_add(1);
            // A packet of 1000 bytes counts as 1016, and an empty end marker as 16.
            byteSize_.fetch_add(size + kItemOverheadBytes);
            duration_.fetch_add(duration);
            // The list owns the packet now; a pointer still set after the lock means the queue was
            // aborted and the packet must be freed.
            held = nullptr;
        }
    }
    if (held != nullptr) {
        av_packet_free(&held);
        return -1;
    }
    condition_.notify_all();
    return 0;
}

int LocalMediaPacketQueue::putNull(AVPacket* packet, int streamIndex) {
    if (packet == nullptr) {
        return AVERROR(EINVAL);
    }
    // Unref resets the packet's fields, so the stream index has to be set after it.
    av_packet_unref(packet);
    packet->stream_index = streamIndex;
    return put(packet);
}

int LocalMediaPacketQueue::get(AVPacket* out, bool block, int* serial) {
    if (out == nullptr) {
        return AVERROR(EINVAL);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Conditions are tested again after every wake, since a wake may be spurious or another reader
    // may have taken the packet. The abort test comes first, so packets still queued are not
    // delivered after an abort.
    for (;;) {
        if (aborted_.load()) {
            return -1;
        }
        if (!items_.empty()) {
            Item item = items_.front();
            items_.pop_front();
            packetCount_.fetch_sub(1);
            // Takes off exactly what put() added, and must come before the move below, which
            // blanks the item's size and duration.
            byteSize_.fetch_sub(item.packet->size + kItemOverheadBytes);
            duration_.fetch_sub(item.packet->duration);
            av_packet_move_ref(out, item.packet);
            av_packet_free(&item.packet);
            if (serial != nullptr) {
                *serial = item.serial;
            }
            return 1;
        }
        if (!block) {
            return 0;
        }
        condition_.wait(lock);
    }
}

void LocalMediaPacketQueue::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    flushLocked();
    // Raised under the same lock as the emptying, so no packet with the old serial can slip in
    // between: after a flush at serial 3, the next packet queued carries 4.
    serial_.fetch_add(1);
}

// The caller holds the mutex. The serial is left alone, as init() sets it to 0, flush() raises it
// and destroy() keeps it.
void LocalMediaPacketQueue::flushLocked() {
    for (Item& item : items_) {
        av_packet_free(&item.packet);
    }
    items_.clear();
    packetCount_.store(0);
    byteSize_.store(0);
    duration_.store(0);
}

void LocalMediaPacketQueue::abort() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that a reader which has just found the queue empty is already
        // waiting when the notification comes.
        aborted_.store(true);
    }
    condition_.notify_all();
}

void LocalMediaPacketQueue::destroy() {
    std::lock_guard<std::mutex> lock(mutex_);
    flushLocked();
}

}  // namespace localmedia
