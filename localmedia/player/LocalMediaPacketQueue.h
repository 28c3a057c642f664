#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

struct AVPacket;

// The queue of demultiplexed packets of one stream, between the
// demultiplexing thread (the only writer) and the stream's decoder thread
// (the only reader).
//
// Every flush (a seek) increments the queue's serial; each packet carries the
// serial current when it was queued, so the decoder recognises and drops the
// packets of before a seek, and the clocks recognise stale positions. An
// empty packet (putNull) marks the end of the stream's data.
//
// Bounded by its producer: the demultiplexer stops reading once the two
// queues hold more than 15 MiB or a queue more than 25 packets. An aborted
// queue refuses packets and wakes its readers with failure.
//
// Threads: every operation may be called from any thread; each takes the
// queue's mutex for its whole work. The counters and the serial are also
// readable without the mutex.
namespace localmedia {

class LocalMediaPacketQueue {
public:
    LocalMediaPacketQueue() = default;
    ~LocalMediaPacketQueue();
    LocalMediaPacketQueue(const LocalMediaPacketQueue&) = delete;
    LocalMediaPacketQueue& operator=(const LocalMediaPacketQueue&) = delete;
    LocalMediaPacketQueue(LocalMediaPacketQueue&&) = delete;
    LocalMediaPacketQueue& operator=(LocalMediaPacketQueue&&) = delete;

    // Counters 0, not aborted, serial 0. Always 0 (nothing here can fail to
    // be created).
    int init();
    // Moves the packet's data into the queue (the caller's packet is left
    // blank either way). 0, -1 when aborted or no packet could be allocated
    // (the data is released), AVERROR(EINVAL) without packet.
    int put(AVPacket* packet);
    // Queues an empty packet of `streamIndex` (end of the stream's data),
    // using `packet` as scratch.
    int putNull(AVPacket* packet, int streamIndex);
    // Takes the oldest packet into `out` and its serial into `serial`
    // (optional): 1 taken, 0 empty (only without block), -1 aborted,
    // AVERROR(EINVAL) without output.
    int get(AVPacket* out, bool block, int* serial);
    // Frees every packet and increments the serial.
    void flush();
    // Refuses further packets and wakes every reader.
    void abort();
    // Flushes and leaves the queue empty; the serial keeps counting.
    void destroy();

    int packetCount() const { return packetCount_.load(); }
    int byteSize() const { return byteSize_.load(); }
    std::int64_t duration() const { return duration_.load(); }
    bool aborted() const { return aborted_.load(); }
    int serial() const { return serial_.load(); }
    // The serial as the clocks of this stream watch it.
    const std::atomic<int>* serialWord() const { return &serial_; }

private:
    struct Item {
        AVPacket* packet = nullptr;
        int serial = 0;
    };

    void flushLocked();

    mutable std::mutex mutex_;
    std::condition_variable condition_;
    // Guarded by mutex_:
    std::deque<Item> items_;
    // Written under mutex_, readable without it:
    std::atomic<int> packetCount_{0};
    std::atomic<int> byteSize_{0};
    std::atomic<std::int64_t> duration_{0};
    std::atomic<bool> aborted_{false};
    std::atomic<int> serial_{0};
};

}  // namespace localmedia
