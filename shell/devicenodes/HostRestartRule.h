#pragma once

#include <cstdint>

namespace shell {

// When a device node host that ended is started again. A host is
// restarted every time it ends: the first time after 1 s, the wait doubling
// (2 s, 4 s, ... up to 30 s) while it keeps ending within a minute of its
// start, and back to 1 s once it has lived a minute. A start that fails
// counts as a host that lived no time at all.
//
// Times are milliseconds of one monotonic clock (the caller's).
//
// Threads: one owner.
class HostRestartRule {
public:
    static constexpr std::int64_t kFirstWaitMs = 1000;
    static constexpr std::int64_t kLongestWaitMs = 30000;
    static constexpr std::int64_t kSteadyLifeMs = 60000;

    // The host started at `startedAtMs` ended at `endedAtMs`: the wait
    // before its next start.
    std::int64_t nextWait(std::int64_t startedAtMs, std::int64_t endedAtMs);
    // The wait the last nextWait() gave (0 before the first).
    std::int64_t lastWait() const { return lastWaitMs_; }

private:
    std::int64_t lastWaitMs_ = 0;
};

}  // namespace shell
