#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// Single-producer single-consumer ring of sample frames between a cast audio
// decoder and its playback callback.
//
// Holds `frames` frames in frames + 1 slots (one slot always stays empty).
// Threads: one producer calls write(), one consumer calls read(). read() with
// a null destination discards; the producer may discard only while it holds
// the owner's lock (AudioRegulator), since that moves the read index.
namespace media {

class AudioRing {
public:
    AudioRing() = default;
    ~AudioRing() = default;
    AudioRing(const AudioRing&) = delete;
    AudioRing& operator=(const AudioRing&) = delete;

    // Allocates room for `frames` frames of `frameBytes` bytes; false (with a
    // critical log line) for zero arguments, overflow or no memory.
    bool init(std::uint64_t frameBytes, std::uint32_t frames);
    // Frames stored (at most the free room).
    std::uint32_t write(const std::uint8_t* source, std::uint32_t frames);
    // Frames taken (at most the fill); a null destination discards them.
    std::uint32_t read(std::uint8_t* destination, std::uint32_t frames);
    void release();

    std::uint32_t fill() const;
    std::uint32_t freeRoom() const;
    // Frames the ring can hold (slots - 1); 0 when released.
    std::uint32_t capacity() const { return slots_ == 0 ? 0 : slots_ - 1; }
    std::uint64_t frameBytes() const { return frameBytes_; }
    bool allocated() const { return data_ != nullptr; }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::uint32_t slots_ = 0;
    std::uint64_t frameBytes_ = 0;
    std::atomic<std::uint32_t> writeIndex_{0};  // stored by the producer (release)
    std::atomic<std::uint32_t> readIndex_{0};   // stored by the consumer, or the producer
                                                // under the owner's lock
};

}  // namespace media
