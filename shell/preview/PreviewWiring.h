#pragma once

#include <atomic>

namespace shell {

class AudioDeviceSettings;

// The main window's side of the preview window: what the window reads of
// the microphone side (device names and ids, the loopback capture), the
// frame-rate worker's thread, and the preview's share of the cast-state
// reset. GUI thread only.

// Gives the preview windows the microphone side of `audio` (which outlives
// every preview window).
void installPreviewEnvironment(AudioDeviceSettings& audio);

// Starts the frame-rate worker; it ends within a second of `quitting`.
void startPreviewFrameRateThread(const std::atomic<bool>& quitting);

// The preview's values back to their idle state when a cast ends: normal
// (not maximised) mode. The microphone mute is kept on purpose.
void resetPreviewCastState();

}  // namespace shell
