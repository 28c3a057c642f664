#pragma once

#include <cstddef>

#include <concurrentqueue/concurrentqueue.h>

struct AVPacket;

// The transformer's queue of packet pointers: many producers, one consumer,
// never blocking a producer (the lock-free moodycamel queue; its blocks are
// recycled, so steady-state queueing does not allocate).
//
// Threads: enqueue() from producers, tryDequeue() from the one consumer.
namespace media {

class PacketQueue {
public:
    explicit PacketQueue(std::size_t initialCapacity) : queue_(initialCapacity) {}
    bool enqueue(AVPacket* packet) { return queue_.enqueue(packet); }
    bool tryDequeue(AVPacket*& packet) { return queue_.try_dequeue(packet); }
    std::size_t sizeApprox() const { return queue_.size_approx(); }

private:
    moodycamel::ConcurrentQueue<AVPacket*> queue_;
};

}  // namespace media
