/*
 * Defines the shared stream atomics; the reset clears them one after another, so a concurrent
 * reader may see some cleared and others not.
 */
#include "receivers/applecable/AppleCableStreamState.h"

namespace receivers {

std::atomic<std::uint32_t> appleCableParameterSetCount{0};
std::atomic<bool> appleCableStreamReconfigured{false};
std::atomic<bool> appleCableParameterSetsReady{false};

void resetAppleCableStreamState() {
    appleCableParameterSetCount.store(0);
    appleCableStreamReconfigured.store(false);
    appleCableParameterSetsReady.store(false);
}

}  // namespace receivers
