#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "livestream/encoders/common/EncoderClock.h"

// The hand-out of a video source's newest frame to its encoder: only the
// newest frame is ever given, so a consumer that falls behind skips frames
// and sees a gap in the sequence.
namespace livestream {

// With the source's mutex held through `lock`: waits on `ready` up to
// `timeoutMs` (0 or less: one check) until `stopping` is set or `latest`
// has a sequence above `afterSequence`; true with `out` set to `latest` when
// such a frame exists and the source is not stopping. The previous content
// of `out` is released after the lock.
template <typename Frame>
bool waitForNewerFrame(std::unique_lock<std::mutex>& lock, std::condition_variable& ready,
                       const bool& stopping, const std::shared_ptr<const Frame>& latest,
                       std::uint64_t afterSequence, std::shared_ptr<const Frame>* out,
                       std::int64_t timeoutMs) {
    if (out == nullptr) {
        return false;
    }
    const auto newer = [&] { return stopping || (latest && latest->sequence > afterSequence); };
    if (!newer()) {
        if (timeoutMs <= 0) {
            return false;
        }
        ready.wait_until(lock, deadlineAfterMs(timeoutMs), newer);
    }
    if (stopping || !latest || latest->sequence <= afterSequence) {
        return false;
    }
    std::shared_ptr<const Frame> previous = std::exchange(*out, latest);
    lock.unlock();
    return true;
}

}  // namespace livestream
