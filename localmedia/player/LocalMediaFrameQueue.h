#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>

struct AVFrame;

// The queue of decoded frames of one stream, between its decoder thread (the
// only writer) and its consumer (the renderer for pictures, SDL's audio
// callback for sound).
//
// A ring of at most 16 preallocated slots. With keepLast the frame last
// taken stays in its slot (readShown 1) until the next one replaces it, so
// the renderer can compare the shown and the next picture. Full: the decoder
// waits (peekWritable). Every wait also ends when the stream's packet queue
// is aborted, which is how a stop releases both threads.
//
// Threads: peekWritable/push by the writer; peek*/next/remaining by the
// reader; wake from any thread. The ring indexes are each owned by one side;
// the fill count is guarded by the mutex.
namespace localmedia {

class LocalMediaPacketQueue;

struct LocalMediaQueuedFrame {
    AVFrame* frame = nullptr;  // owned by the slot
    int serial = 0;
    double pts = std::numeric_limits<double>::quiet_NaN();  // seconds
    double duration = 0.0;                                  // seconds
    std::int64_t position = 0;
    int width = 0;
    int height = 0;
    int format = 0;
    int uploaded = 0;  // the picture was handed to the publisher
};

class LocalMediaFrameQueue {
public:
    static constexpr int kMaxSlots = 16;

    LocalMediaFrameQueue() = default;
    ~LocalMediaFrameQueue();
    LocalMediaFrameQueue(const LocalMediaFrameQueue&) = delete;
    LocalMediaFrameQueue& operator=(const LocalMediaFrameQueue&) = delete;
    LocalMediaFrameQueue(LocalMediaFrameQueue&&) = delete;
    LocalMediaFrameQueue& operator=(LocalMediaFrameQueue&&) = delete;

    // 0; AVERROR(EINVAL) without packet queue or with capacity <= 0;
    // AVERROR(ENOMEM) when a slot's frame cannot be allocated.
    int init(LocalMediaPacketQueue* packets, int capacity, bool keepLast);

    // Writer: the slot to fill next, waiting while the ring is full; null
    // once the packet queue is aborted.
    LocalMediaQueuedFrame* peekWritable();
    // Writer: publishes the filled slot.
    void push();

    // Reader: the next unshown slot; without block null when none, with
    // block waits for one; null once the packet queue is aborted.
    LocalMediaQueuedFrame* peekReadable(bool block);
    // Reader: waits up to `timeout` for an unshown frame; false on time-out
    // or abort.
    bool waitReadable(std::chrono::microseconds timeout);
    // Reader: releases the shown frame (with keepLast the first call only
    // marks the current one as shown).
    void next();
    // Reader: unshown frames.
    int remaining() const;
    int readShown() const;
    LocalMediaQueuedFrame* peek();      // next unshown
    LocalMediaQueuedFrame* peekLast();  // shown (or the first unshown)
    LocalMediaQueuedFrame* peekNext();  // the one after peek()

    void wake();
    // Frees every slot's frame.
    void destroy();

private:
    std::array<LocalMediaQueuedFrame, kMaxSlots> slots_{};
    // Writer only:
    int writeIndex_ = 0;
    // Reader only (readShown_ also under mutex_ for remaining()):
    int readIndex_ = 0;
    // Guarded by mutex_:
    int size_ = 0;
    int readShown_ = 0;
    // Immutable after init():
    int capacity_ = 0;
    bool keepLast_ = false;
    LocalMediaPacketQueue* packets_ = nullptr;

    mutable std::mutex mutex_;
    std::condition_variable condition_;
};

}  // namespace localmedia
