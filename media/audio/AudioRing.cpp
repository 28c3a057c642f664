/*
 * Stores fixed-size audio frames in one circular byte block that a producer fills and a consumer
 * drains through two atomic indices. A write copies its bytes first and then publishes the new
 * write index, and a read does the same with the read index, so each side sees finished work
 * without a lock. Equal indices mean empty, which is why one slot more than the capacity is
 * allocated. init() and release() replace the block itself and must not overlap with the other
 * calls.
 */
#include "media/audio/AudioRing.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <QtCore/QDebug>

namespace media {

bool AudioRing::init(std::uint64_t frameBytes, std::uint32_t frames) {
    release();
    if (frameBytes == 0 || frames == 0) {
        qCritical() << "音频缓冲区初始化参数非法";
        return false;
    }
    // The slot count is kept in 32 bits, so one more than this maximum would wrap to 0 slots.
    if (frames == std::numeric_limits<std::uint32_t>::max()) {
        qCritical() << "音频缓冲区大小溢出!";
        return false;
    }
    const std::uint64_t slotCount = std::uint64_t{frames} + 1;
    // Dividing first proves that the product below fits in 64 bits; the second test then matters
    // where size_t is narrower.
    if (frameBytes > std::numeric_limits<std::uint64_t>::max() / slotCount ||
        frameBytes * slotCount > std::numeric_limits<std::size_t>::max()) {
        qCritical() << "音频缓冲区大小溢出!";
        return false;
    }
    data_.reset(new (std::nothrow) std::uint8_t[frameBytes * slotCount]);
    if (!data_) {
        qCritical() << "分配音频缓冲区失败";
        release();
        return false;
    }
    slots_ = static_cast<std::uint32_t>(slotCount);
    frameBytes_ = frameBytes;
    writeIndex_.store(0, std::memory_order_relaxed);
    readIndex_.store(0, std::memory_order_relaxed);
    return true;
}

void AudioRing::release() {
    data_.reset();
    slots_ = 0;
    frameBytes_ = 0;
    writeIndex_.store(0, std::memory_order_relaxed);
    readIndex_.store(0, std::memory_order_relaxed);
}

std::uint32_t AudioRing::fill() const {
    if (slots_ == 0) {
        return 0;
    }
    const std::uint32_t w = writeIndex_.load(std::memory_order_acquire);
    const std::uint32_t r = readIndex_.load(std::memory_order_acquire);
    // Adding slots_ before subtracting keeps the value from going negative once the writer has
    // wrapped: with 5 slots, w = 1 and r = 4, (1 + 5 - 4) % 5 gives 2 frames.
    return static_cast<std::uint32_t>((std::uint64_t{w} + slots_ - r) % slots_);
}

std::uint32_t AudioRing::freeRoom() const {
    if (slots_ == 0) {
        return 0;
    }
    const std::uint32_t w = writeIndex_.load(std::memory_order_acquire);
    const std::uint32_t r = readIndex_.load(std::memory_order_acquire);
    // The extra -1 reserves the empty slot: with 5 slots, w = 1 and r = 4 this gives 2, which with
    // the 2 stored frames makes the capacity of 4.
    return static_cast<std::uint32_t>((std::uint64_t{r} + slots_ - w - 1) % slots_);
}

std::uint32_t AudioRing::write(const std::uint8_t* source, std::uint32_t frames) {
    if (source == nullptr || frames == 0 || !data_) {
        return 0;
    }
    const std::uint32_t room = freeRoom();
    if (room == 0) {
        return 0;
    }
    const std::uint32_t count = std::min(frames, room);
    const std::uint32_t w = writeIndex_.load(std::memory_order_relaxed);
    // Frames up to the end of the block go first; the rest, if any, continues at slot 0.
    const std::uint32_t first = std::min(count, slots_ - w);
    std::memcpy(data_.get() + std::uint64_t{w} * frameBytes_, source, first * frameBytes_);
    if (count > first) {
        std::memcpy(data_.get(), source + std::uint64_t{first} * frameBytes_,
                    (count - first) * frameBytes_);
    }
    // The release store comes after the copies, so a consumer that loads this index with acquire
    // also sees the samples.
    writeIndex_.store(static_cast<std::uint32_t>((std::uint64_t{w} + count) % slots_),
                      std::memory_order_release);
    return count;
}

std::uint32_t AudioRing::read(std::uint8_t* destination, std::uint32_t frames) {
    if (frames == 0 || !data_) {
        return 0;
    }
    const std::uint32_t available = fill();
    const std::uint32_t count = std::min(frames, available);
    if (count == 0) {
        return 0;
    }
    const std::uint32_t r = readIndex_.load(std::memory_order_relaxed);
    // Without a destination the copy is skipped, but the index still advances below.
    if (destination != nullptr) {
        const std::uint32_t first = std::min(count, slots_ - r);
        std::memcpy(destination, data_.get() + std::uint64_t{r} * frameBytes_, first * frameBytes_);
        if (count > first) {
            std::memcpy(destination + std::uint64_t{first} * frameBytes_, data_.get(),
                        (count - first) * frameBytes_);
        }
    }
    readIndex_.store(static_cast<std::uint32_t>((std::uint64_t{r} + count) % slots_),
                     std::memory_order_release);
    return count;
}

}  // namespace media
