/*
 * Defines the atomics that the window, the shell and the player threads share, and resets four of
 * them for a new cast.
 */
#include "localmedia/player/LocalPlaybackValues.h"

namespace localmedia {

std::atomic<bool> localPlaybackStartsCast{true};
std::atomic<bool> localPlaybackClosing{false};
std::atomic<bool> previewWindowMaximized{false};
std::atomic<int> localPreviewAreaWidth{0};
std::atomic<int> localPreviewAreaHeight{0};
std::atomic<bool> singleLoopPlayback{false};
std::atomic<bool> ultraCropActive{false};
std::atomic<bool> highCropActive{false};
std::atomic<bool> standardCropActive{false};

// The stores are separate, so another thread can briefly see only some of them reset.
void resetLocalPlaybackValuesForCast() {
    localPlaybackStartsCast.store(true);
    ultraCropActive.store(false);
    highCropActive.store(false);
    standardCropActive.store(false);
}

}  // namespace localmedia
