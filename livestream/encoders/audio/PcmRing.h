#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The AAC encoder's bounded input: interleaved stereo 16-bit frames, 2
// seconds at 48 kHz. An append that does not fit overwrites the oldest
// frames (a block larger than the ring keeps only its last frames); the
// producer never waits.
//
// Threads: none; the owner guards it with its PCM mutex.
namespace livestream {

class PcmRing {
public:
    static constexpr std::size_t kCapacityFrames = 96000;

    // Sizes the ring (zero-filled) and empties it; throws std::bad_alloc.
    void allocate();
    // Frees the ring (size 0); appends are then ignored.
    void release();
    bool allocated() const { return !samples_.empty(); }

    void append(const std::int16_t* frames, std::size_t count);
    // Copies the min(count, buffered) oldest frames to `out` and removes
    // them; returns how many.
    std::size_t take(std::int16_t* out, std::size_t count);

    std::size_t bufferedFrames() const { return count_; }
    std::size_t readIndex() const { return readIndex_; }

private:
    std::vector<std::int16_t> samples_;
    std::size_t readIndex_ = 0;
    std::size_t count_ = 0;
};

}  // namespace livestream
