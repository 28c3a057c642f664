#pragma once

#include <chrono>
#include <cstdint>

#include <time.h>

// The camera filter's pacing rule for a peer that must run at the same
// pace: a call starts at least one step after the start of the previous
// one, on a millisecond tick, with one sleep. Work done right after a
// sleep starts from colder caches than work done back to back; a peer
// paced like ours is measured from the same start.
//
// Threads: one thread per object.
namespace bench {

class Pacing {
public:
    explicit Pacing(std::int64_t stepMs) : stepMs_(stepMs) {}

    void wait() {
        const std::int64_t elapsed = tickMs() - last_;
        if (elapsed < stepMs_) {
            const timespec pause{0, static_cast<long>((stepMs_ - elapsed) * 1000000)};
            nanosleep(&pause, nullptr);
        }
        last_ = tickMs();
    }

private:
    static std::int64_t tickMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    std::int64_t stepMs_;
    std::int64_t last_ = 0;
};

}  // namespace bench
