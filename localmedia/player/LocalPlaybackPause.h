#pragma once

// The pause control of a local playback (the preview window's pause button,
// the Space key, the seek slider's press and release, the item menus).
//
// Pausing freezes each clock at its current position (the video clock, then
// the audio clock) before it raises the clock's paused flag, raises the
// playback's paused flag and pauses the SDL output device. Resuming moves
// the frame timer and the last audio callback time forward by the time the
// video clock was frozen, so that pacing and the stall detection do not
// count the pause, re-bases both clocks at the resume time before clearing
// their paused flags, clears the playback's flag and resumes the device.
//
// Threads: GUI thread; the player's threads read the clocks and flags at
// the same time (the frame timer is changed with compare-and-swap).
namespace localmedia {

struct LocalPlaybackState;

// Pauses a running playback or resumes a paused one; returns whether it is
// paused now. Does nothing (and returns the current flag) while the
// playback aborts or has no video clock.
bool toggleLocalPlaybackPause(LocalPlaybackState& state);

// The position the preview window shows: the audio clock with sound, else
// the video clock, limited to 0 .. duration; NaN when unknown.
double localPlaybackPosition(const LocalPlaybackState& state);

}  // namespace localmedia
