#pragma once

#include <atomic>

// Process-wide values that the preview window owns.
//
// Threads: atomics, any thread.
namespace preview {

// The microphone mute of the preview window. Not stored; false at start-up
// and kept from one cast to the next (a push started later reads it).
std::atomic<bool>& microphoneMuted();

}  // namespace preview
