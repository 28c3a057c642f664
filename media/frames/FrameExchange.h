#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The process-wide NV12 frame exchange: the one slot through which every
// picture reaches the cast view and, from there, the virtual camera.
//
// Producers (the decoders' render threads, the local-media renderer) convert
// into a buffer of their own that is neither pendingBuffer nor
// displayedBuffer, then publish its address; the cast view (GUI thread) swaps
// pendingBuffer and displayedBuffer and copies the new displayed frame. Only
// pointers change hands; the NV12 bytes are never copied on publish.
//
// NV12 layout of every buffer: Y plane width x height (stride width), then the
// interleaved UV plane width x height / 2 (stride width).
//
// Threads: every field is guarded by the frame-data lock. The lock is held
// only for pointer and size updates, never during a conversion. Lock order: a
// decoder's view mutex before the frame-data lock.
namespace media {

struct Nv12FrameExchange {
    std::uint8_t* pendingBuffer = nullptr;    // newest published, not yet taken
    std::uint8_t* displayedBuffer = nullptr;  // the frame the view took last
    int frameWidth = 0;                       // size of the pending frame (even)
    int frameHeight = 0;
    bool displayReady = true;  // the view waits for a signal
};

// Bytes of each of the six process-wide frame buffers (4096 x 6750 NV12).
inline constexpr std::size_t kGlobalFrameBufferBytes = 41472000;
inline constexpr int kGlobalFrameBufferCount = 6;

// The frame-data lock. Prefer FrameDataGuard; these two exist for the
// producers and consumers that hold the lock across a short copy.
void lockFrameData();
void unlockFrameData();

class FrameDataGuard {
public:
    FrameDataGuard() { lockFrameData(); }
    ~FrameDataGuard() { unlockFrameData(); }
    FrameDataGuard(const FrameDataGuard&) = delete;
    FrameDataGuard& operator=(const FrameDataGuard&) = delete;
};

// The exchange; only touch it while holding the frame-data lock.
Nv12FrameExchange& frameExchange();

// Allocates the six static frame buffers once (address-stable for the life of
// the process) and points pendingBuffer and displayedBuffer at the first two.
// Called by the main window at start-up; pages are committed on first write.
void allocateGlobalFrameBuffers();
// Buffer `index` (0..5), or nullptr before allocateGlobalFrameBuffers().
std::uint8_t* globalFrameBuffer(int index);
// True iff `p` is the start of one of the six static frame buffers.
bool isGlobalFrameBuffer(const std::uint8_t* p);

// True iff 1 <= width <= 4096, 1 <= height <= 4096 and width * height <=
// 8294400.
bool isSupportedLocalMediaFrameSize(int width, int height);

// A decoder opened for a new session: pending none, size 0, display-ready.
void resetFrameExchangeForSession();

// Producer publish step (caller holds the frame-data lock): makes `buffer`
// pending with its size and returns whether the view was waiting
// (displayReady was set; it is now cleared).
bool publishLocked(std::uint8_t* buffer, int width, int height);

// Removes every exchange pointer for which `owned` is true (a decoder that is
// being destroyed). Sets display-ready when the pending or displayed buffer
// was removed. Takes the frame-data lock itself.
void removeBuffersFromExchange(const std::function<bool(const std::uint8_t*)>& owned);

}  // namespace media
