#pragma once

#include <atomic>

class QObject;

namespace shell {

class AudioDeviceSettings;

// The main window's side of the preview window: what the window reads of
// the microphone side (device names and ids, the loopback capture), the
// frame-rate worker's thread, and the preview's share of the cast-state
// reset. GUI thread only.

// Gives the preview windows the microphone side of `audio` (which outlives
// every preview window).
void installPreviewEnvironment(AudioDeviceSettings& audio);

// Starts the frame-rate worker on a thread owned by `owner` (the main
// window, whose final shutdown and destructor wait for its threads); it
// ends within 50 ms of `quitting` or of being asked to stop.
void startPreviewFrameRateThread(const std::atomic<bool>& quitting, QObject* owner);

// The preview's values back to their idle state when a cast ends: normal
// (not maximised) mode. The microphone mute is kept on purpose.
void resetPreviewCastState();

}  // namespace shell
