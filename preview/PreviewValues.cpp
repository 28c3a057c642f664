/*
 * Gives every caller the same function-local atomic, created on first use.
 */
#include "preview/PreviewValues.h"

namespace preview {

std::atomic<bool>& microphoneMuted() {
    static std::atomic<bool> muted{false};
    return muted;
}

}  // namespace preview
