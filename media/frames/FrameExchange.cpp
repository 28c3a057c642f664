/*
 * Holds the process's single exchange record and the pool of large buffers as file-local statics
 * behind one mutex. A publish replaces the pending pointer and clears displayReady, so several
 * publishes in a row report a waiting view only once, until the flag is set again. The mutex is
 * not recursive: publishLocked() relies on the caller's lock, while the reset, removal and
 * allocation functions lock for themselves and would deadlock if called with it held.
 */
#include "media/frames/FrameExchange.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace media {

namespace {

std::mutex& frameDataMutex() {
    static std::mutex mutex;
    return mutex;
}

// Guarded by frameDataMutex().
Nv12FrameExchange exchange;
// The last buffer a producer published; cleared with the others.
std::uint8_t* lastPublished = nullptr;

// Written once by allocateGlobalFrameBuffers(); never freed. Atomic so that
// isGlobalFrameBuffer() may run with or without the frame-data lock.
std::array<std::atomic<std::uint8_t*>, kGlobalFrameBufferCount> globalBuffers{};
std::once_flag globalOnce;

}  // namespace

void lockFrameData() {
    frameDataMutex().lock();
}

void unlockFrameData() {
    frameDataMutex().unlock();
}

Nv12FrameExchange& frameExchange() {
    return exchange;
}

void allocateGlobalFrameBuffers() {
    std::call_once(globalOnce, [] {
        std::array<std::uint8_t*, kGlobalFrameBufferCount> made{};
        for (auto& buffer : made) {
            // Not value-initialised: untouched pages stay uncommitted.
            buffer = new std::uint8_t[kGlobalFrameBufferBytes];
        }
        // Locked only after the allocations, so no thread waits for the frame-data lock while
        // memory is requested.
        FrameDataGuard guard;
        for (std::size_t i = 0; i < made.size(); ++i) {
            globalBuffers[i].store(made[i]);
        }
        exchange.pendingBuffer = made[0];
        exchange.displayedBuffer = made[1];
    });
}

std::uint8_t* globalFrameBuffer(int index) {
    if (index < 0 || index >= kGlobalFrameBufferCount) {
        return nullptr;
    }
    return globalBuffers[static_cast<std::size_t>(index)].load();
}

bool isGlobalFrameBuffer(const std::uint8_t* p) {
    if (p == nullptr) {
        return false;
    }
    for (const auto& buffer : globalBuffers) {
        if (buffer.load() == p) {
            return true;
        }
    }
    return false;
}

bool isSupportedLocalMediaFrameSize(int width, int height) {
    if (width < 1 || width > 4096 || height < 1 || height > 4096) {
        return false;
    }
    // The side limits alone would admit 4096 x 4096; the area limit is tighter. 4096 x 2025 is
    // exactly 8294400 and passes, 4096 x 2026 does not.
    return static_cast<std::int64_t>(width) * height <= 8294400;
}

void resetFrameExchangeForSession() {
    FrameDataGuard guard;
    // displayedBuffer stays, so a producer picking a buffer still avoids the frame the view took
    // last.
    exchange.pendingBuffer = nullptr;
    exchange.frameWidth = 0;
    exchange.frameHeight = 0;
    exchange.displayReady = true;
}

bool publishLocked(std::uint8_t* buffer, int width, int height) {
    exchange.pendingBuffer = buffer;
    exchange.frameWidth = width;
    exchange.frameHeight = height;
    lastPublished = buffer;
    // Read before it is cleared, because the old value is the result. An unread pending frame is
    // simply replaced, so the newest one wins.
    const bool wasReady = exchange.displayReady;
    exchange.displayReady = false;
    return wasReady;
}

// The predicate runs with the lock held and must not take it again.
void removeBuffersFromExchange(const std::function<bool(const std::uint8_t*)>& owned) {
    FrameDataGuard guard;
    bool removedShown = false;
    if (exchange.pendingBuffer != nullptr && owned(exchange.pendingBuffer)) {
        exchange.pendingBuffer = nullptr;
        exchange.frameWidth = 0;
        exchange.frameHeight = 0;
        removedShown = true;
    }
    if (exchange.displayedBuffer != nullptr && owned(exchange.displayedBuffer)) {
        exchange.displayedBuffer = nullptr;
        removedShown = true;
    }
    if (lastPublished != nullptr && owned(lastPublished)) {
        lastPublished = nullptr;
    }
    if (removedShown) {
        // Without this the flag could stay cleared for a frame that is gone, and later publishes
        // would go on returning false.
        exchange.displayReady = true;
    }
}

}  // namespace media
