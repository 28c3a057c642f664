#pragma once

#include <atomic>
#include <cstdint>

// Process-wide state of the iPhone cable stream, shared by the running
// session (its dispatcher thread writes it) and the shell's cast-state
// reset (which returns it to idle after a cast).
//
// Threads: atomics, read and written from any thread. The single-session
// claim of apple_cable_manager keeps two sessions from writing at once.
namespace receivers {

// Parameter-set pairs published in this session; 0 means the next video
// format descriptor starts the cast.
extern std::atomic<std::uint32_t> appleCableParameterSetCount;
// A later video format descriptor changed the picture size (a rotation).
extern std::atomic<bool> appleCableStreamReconfigured;
// SPS and PPS were published for this session: NAL units may flow.
extern std::atomic<bool> appleCableParameterSetsReady;

// The cable's share of the cast-state reset: counter 0, flags clear.
void resetAppleCableStreamState();

}  // namespace receivers
