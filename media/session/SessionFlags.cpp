/*
 * Defines the shared values, all starting cleared, and keeps the scratch state behind three
 * functions.
 */
#include "media/session/SessionFlags.h"

namespace media {

std::atomic<bool> castActive{false};
std::atomic<bool> parameterSetResendPending{false};
std::atomic<int> fpsFrameCounter{0};
std::atomic<bool> virtualCameraEnabled{false};

namespace {
std::atomic<bool> scratchOpen{false};
}  // namespace

// This is a flag, not a count: one close undoes any number of opens.
void openParameterSetScratch() {
    scratchOpen.store(true);
}

void closeParameterSetScratch() {
    scratchOpen.store(false);
}

bool parameterSetScratchOpen() {
    return scratchOpen.load();
}

}  // namespace media
