/*
 * Computes a host's next restart wait from its lifetime and the previous wait, which is the only
 * state kept between calls.
 */
#include "shell/devicenodes/HostRestartRule.h"

#include <algorithm>

namespace shell {

std::int64_t HostRestartRule::nextWait(std::int64_t startedAtMs, std::int64_t endedAtMs) {
    const std::int64_t lived = endedAtMs - startedAtMs;
    if (lastWaitMs_ == 0 || lived >= kSteadyLifeMs) {
        lastWaitMs_ = kFirstWaitMs;
    } else {
        lastWaitMs_ = std::min(lastWaitMs_ * 2, kLongestWaitMs);
    }
    return lastWaitMs_;
}

}  // namespace shell
