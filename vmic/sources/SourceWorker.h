#pragma once

#include <atomic>
#include <thread>

#include "vmic/engine/HResult.h"
#include "vmic/mix/SourceRing.h"

// The control block of a worker that fills one source ring (the real
// microphone's capture and the media file's reader).
//
// Threads: `ring` and `thread` belong to the owner (start/stop run under the
// engine's API lock); the flags are atomics read by the mixer and written by
// the worker thread.
namespace vmic {

struct SourceWorker {
    SourceRing* ring = nullptr;
    std::thread thread;
    std::atomic<bool> stopFlag{false};
    std::atomic<bool> running{false};
    std::atomic<HResult> lastResult{0};

    // Sets stopFlag, joins the thread, clears running and forgets the ring.
    void stopAndJoin() {
        stopFlag.store(true);
        if (thread.joinable()) {
            thread.join();
        }
        running.store(false);
        ring = nullptr;
    }
};

}  // namespace vmic
