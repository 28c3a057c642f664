/*
 * Keeps the newest sound in a fixed circular buffer. append() writes behind the count_ frames that
 * start at readIndex_, and take() removes from readIndex_; both copy in two parts when the range
 * passes the end. Indices and counts are in frames, hence the factor 2 at each sample access.
 */
#include "livestream/encoders/audio/PcmRing.h"

#include <algorithm>
#include <cstring>

namespace livestream {

void PcmRing::allocate() {
    samples_.assign(kCapacityFrames * 2, 0);
    readIndex_ = 0;
    count_ = 0;
}

void PcmRing::release() {
    samples_.clear();
    samples_.shrink_to_fit();
    readIndex_ = 0;
    count_ = 0;
}

void PcmRing::append(const std::int16_t* frames, std::size_t count) {
    if (samples_.empty() || frames == nullptr || count == 0) {
        return;
    }
    constexpr std::size_t n = kCapacityFrames;
    std::size_t write = 0;
    if (count >= n) {
        frames += (count - n) * 2;
        count = n;
        readIndex_ = 0;
        count_ = 0;
        write = 0;
    } else {
        if (n - count_ < count) {
            // Skips just the frames that do not fit. With readIndex_ 10, count_ 95000 and 2000 new
            // frames, readIndex_ becomes 1010 and count_ 94000; writing starts at 95010, with 990
            // frames before the end and 1010 at the front.
            readIndex_ = (readIndex_ + count + count_ - n) % n;
            count_ = n - count;
        }
        write = (readIndex_ + count_) % n;
    }
    const std::size_t first = std::min(count, n - write);
    std::memcpy(samples_.data() + write * 2, frames, first * 2 * sizeof(std::int16_t));
    std::memcpy(samples_.data(), frames + first * 2, (count - first) * 2 * sizeof(std::int16_t));
    count_ += count;
}

std::size_t PcmRing::take(std::int16_t* out, std::size_t count) {
    constexpr std::size_t n = kCapacityFrames;
    const std::size_t taken = std::min(count, count_);
    if (taken == 0 || out == nullptr) {
        return 0;
    }
    const std::size_t first = std::min(taken, n - readIndex_);
    std::memcpy(out, samples_.data() + readIndex_ * 2, first * 2 * sizeof(std::int16_t));
    std::memcpy(out + first * 2, samples_.data(), (taken - first) * 2 * sizeof(std::int16_t));
    readIndex_ = (readIndex_ + taken) % n;
    count_ -= taken;
    return taken;
}

}  // namespace livestream
