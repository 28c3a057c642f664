#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include <concurrentqueue/blockingconcurrentqueue.h>
#include <concurrentqueue/lightweightsemaphore.h>

// The raw USB byte stream of an iPhone cable session, from the reader thread
// to the dispatcher thread: one producer, one consumer, lock-free (the
// moodycamel queue, whose blocks are recycled), bounded at kCapacity bytes.
// A full queue holds the producer back (the phone's bytes then wait on the
// bus); no byte is ever dropped, because the packet framing needs every byte
// in order.
//
// Waits wake as soon as bytes or room arrive, and check the session's stop
// flag at least every kStopCheck.
//
// Threads: push() on the producer thread only, popExact() on the consumer
// thread only; sizeApprox() anywhere.
namespace receivers {

class CableByteQueue {
public:
    static constexpr std::size_t kCapacity = 16u * 1024 * 1024;
    static constexpr std::int64_t kStopCheckUs = 50000;

    explicit CableByteQueue(std::size_t initialCapacity = 1024, std::size_t capacity = kCapacity);
    CableByteQueue(const CableByteQueue&) = delete;
    CableByteQueue& operator=(const CableByteQueue&) = delete;

    // Appends every byte, waiting for room; false (the rest not appended)
    // once `stop` is raised.
    bool push(std::span<const std::uint8_t> bytes, const std::atomic<bool>& stop);
    // Fills `out` completely, waiting for bytes; false once `stop` is raised
    // first (what was taken is lost with the session).
    bool popExact(std::span<std::uint8_t> out, const std::atomic<bool>& stop);
    std::size_t sizeApprox() const { return queue_.size_approx(); }

private:
    moodycamel::BlockingConcurrentQueue<std::uint8_t> queue_;
    moodycamel::ProducerToken producer_;
    moodycamel::ConsumerToken consumer_;
    moodycamel::LightweightSemaphore room_;  // free bytes
};

}  // namespace receivers
