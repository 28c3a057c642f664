#pragma once

#include <atomic>

// Process-wide values that the preview window, the shell and the local
// player's threads share. The preview window and the shell write them on the
// GUI thread; the player's render and demultiplexing threads read them.
//
// Threads: every value is an atomic and may be read from any thread.
namespace localmedia {

// Set by the shell's cast-state reset and cleared by nothing here: while it
// is set, the first picture of a file selects the ultra tier, starts the
// cast (hub startCastSig, onDefaultUltrRes) and asks for a forced 16:9 view.
extern std::atomic<bool> localPlaybackStartsCast;
// The preview window is closing the playback: a completed stop does not
// play on.
extern std::atomic<bool> localPlaybackClosing;
// The preview window is maximised (the playlist rows then open the item
// popup instead of their own menu; the renderer asks for a full-screen fit).
extern std::atomic<bool> previewWindowMaximized;
// The preview window's picture-area size while local media plays.
extern std::atomic<int> localPreviewAreaWidth;
extern std::atomic<int> localPreviewAreaHeight;
// Repeat mode read at the end of a file: true plays the same entry again,
// false goes on with the next one.
extern std::atomic<bool> singleLoopPlayback;
// Per tier: the tier's 16:9 crop is smaller than the tier in both
// directions (the crop size, not the crop rectangle's bounding side, is the
// output size). Written by the renderer with a file's first picture.
extern std::atomic<bool> ultraCropActive;
extern std::atomic<bool> highCropActive;
extern std::atomic<bool> standardCropActive;

// The local-media part of the shell's cast-state reset: the next file starts
// the cast again and the three crop flags are cleared.
void resetLocalPlaybackValuesForCast();

}  // namespace localmedia
