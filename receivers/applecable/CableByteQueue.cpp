/*
 * Moves bytes between two threads under a byte limit: push() takes room from a semaphore before it
 * enqueues, and popExact() gives room back after it dequeues.
 */
#include "receivers/applecable/CableByteQueue.h"

namespace receivers {

CableByteQueue::CableByteQueue(std::size_t initialCapacity, std::size_t capacity)
    : queue_(initialCapacity),
      producer_(queue_),
      consumer_(queue_),
      room_(static_cast<ssize_t>(capacity)) {
}

bool CableByteQueue::push(std::span<const std::uint8_t> bytes, const std::atomic<bool>& stop) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (stop.load()) {
            return false;
        }
        // May grant less than asked: with 10 bytes to go and 4 free, 4 are queued now and the
        // other 6 wait for a later round.
        const ssize_t room =
            room_.waitMany(static_cast<ssize_t>(bytes.size() - done), kStopCheckUs);
        if (room <= 0) {
            continue;
        }
        queue_.enqueue_bulk(producer_, bytes.data() + done, static_cast<std::size_t>(room));
        done += static_cast<std::size_t>(room);
    }
    return true;
}

bool CableByteQueue::popExact(std::span<std::uint8_t> out, const std::atomic<bool>& stop) {
    std::size_t got = 0;
    while (got < out.size()) {
        if (stop.load()) {
            return false;
        }
        const std::size_t n = queue_.wait_dequeue_bulk_timed(consumer_, out.data() + got,
                                                             out.size() - got, kStopCheckUs);
        if (n > 0) {
            // Signalled after the bytes have left the queue, so that the limit holds throughout.
            room_.signal(static_cast<ssize_t>(n));
            got += n;
        }
    }
    return true;
}

}  // namespace receivers
