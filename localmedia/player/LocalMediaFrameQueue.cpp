/*
 * Hands decoded frames from a writer to a reader through a ring of reused slots. The writer fills
 * the slot from peekWritable() and counts it in with push(); the reader looks at slots with the
 * peek methods and gives them back with next(). The fill count includes a frame kept after being
 * shown, so the unshown frames are size_ - readShown_. The waits test the packet queue's abort
 * flag, so whoever aborts that queue must also call wake().
 */
#include "localmedia/player/LocalMediaFrameQueue.h"

#include <algorithm>
#include <cerrno>

#include "localmedia/player/LocalMediaPacketQueue.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

namespace localmedia {

LocalMediaFrameQueue::~LocalMediaFrameQueue() {
    destroy();
}

int LocalMediaFrameQueue::init(LocalMediaPacketQueue* packets, int capacity, bool keepLast) {
    if (packets == nullptr || capacity <= 0) {
        return AVERROR(EINVAL);
    }
    // Frees the frames of an earlier init(), whose pointers the loop below would overwrite.
    destroy();
    packets_ = packets;
    capacity_ = std::min(capacity, kMaxSlots);
    keepLast_ = keepLast;
    readIndex_ = 0;
    writeIndex_ = 0;
    size_ = 0;
    readShown_ = 0;
    for (int i = 0; i < capacity_; ++i) {
        slots_[static_cast<std::size_t>(i)].frame = av_frame_alloc();
        if (slots_[static_cast<std::size_t>(i)].frame == nullptr) {
            destroy();
            return AVERROR(ENOMEM);
        }
    }
    return 0;
}

LocalMediaQueuedFrame* LocalMediaFrameQueue::peekWritable() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The slot handed out is not counted until push(), so the reader cannot be given a half-filled
    // one.
    condition_.wait(lock, [this] { return size_ < capacity_ || packets_->aborted(); });
    if (packets_->aborted()) {
        return nullptr;
    }
    return &slots_[static_cast<std::size_t>(writeIndex_)];
}

void LocalMediaFrameQueue::push() {
    // Only the writer uses this index, so it moves without the lock; raising the count under the
    // mutex is what makes the slot's contents visible to the reader.
    if (++writeIndex_ == capacity_) {
        writeIndex_ = 0;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++size_;
    }
    condition_.notify_all();
}

LocalMediaQueuedFrame* LocalMediaFrameQueue::peekReadable(bool block) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (block) {
        condition_.wait(lock, [this] { return size_ - readShown_ > 0 || packets_->aborted(); });
    }
    if (packets_->aborted() || size_ - readShown_ <= 0) {
        return nullptr;
    }
    // With capacity 3, readIndex_ 2 and one shown frame, the next unshown slot is (2 + 1) % 3 = 0.
    return &slots_[static_cast<std::size_t>((readIndex_ + readShown_) % capacity_)];
}

bool LocalMediaFrameQueue::waitReadable(std::chrono::microseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // An abort gives false even while unshown frames are still queued.
    return condition_.wait_for(lock, timeout, [this] {
        return size_ - readShown_ > 0 || packets_->aborted();
    }) && !packets_->aborted();
}

void LocalMediaFrameQueue::next() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With three frames and keepLast, the first call frees nothing: size_ stays 3 and two
        // remain unshown. The second call frees the oldest slot, size_ becomes 2, and readShown_
        // stays 1 because the following frame is now the shown one.
        if (keepLast_ && readShown_ == 0) {
            readShown_ = 1;
        } else {
            av_frame_unref(slots_[static_cast<std::size_t>(readIndex_)].frame);
            if (++readIndex_ == capacity_) {
                readIndex_ = 0;
            }
            if (size_ > 0) {
                --size_;
            }
        }
    }
    condition_.notify_all();
}

int LocalMediaFrameQueue::remaining() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return size_ - readShown_;
}

int LocalMediaFrameQueue::readShown() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return readShown_;
}

// Neither waits nor checks the count, so the caller makes sure first that remaining() is above 0.
LocalMediaQueuedFrame* LocalMediaFrameQueue::peek() {
    std::lock_guard<std::mutex> lock(mutex_);
    return &slots_[static_cast<std::size_t>((readIndex_ + readShown_) % capacity_)];
}

LocalMediaQueuedFrame* LocalMediaFrameQueue::peekLast() {
    std::lock_guard<std::mutex> lock(mutex_);
    return &slots_[static_cast<std::size_t>(readIndex_)];
}

LocalMediaQueuedFrame* LocalMediaFrameQueue::peekNext() {
    std::lock_guard<std::mutex> lock(mutex_);
    return &slots_[static_cast<std::size_t>((readIndex_ + readShown_ + 1) % capacity_)];
}

// A waiter holds the mutex from testing the abort flag until it sleeps. Passing through the mutex
// here keeps the notification from falling into that gap and being lost.
void LocalMediaFrameQueue::wake() {
    { std::lock_guard<std::mutex> lock(mutex_); }
    condition_.notify_all();
}

void LocalMediaFrameQueue::destroy() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (LocalMediaQueuedFrame& slot : slots_) {
        if (slot.frame != nullptr) {
            av_frame_free(&slot.frame);
        }
    }
    size_ = 0;
    readShown_ = 0;
}

}  // namespace localmedia
