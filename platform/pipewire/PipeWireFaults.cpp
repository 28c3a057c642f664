/*
 * Keeps one pending failure per operation behind a mutex; injectFailures() sets it and
 * takeInjectedFailure() uses it up.
 */
#include "platform/pipewire/PipeWireFaults.h"

#include <array>
#include <mutex>

namespace platform::pipewire {

namespace {

struct Injected {
    int error = 0;
    int count = 0;
};

std::mutex faultMutex;
std::array<Injected, 4> injected;  // guarded by faultMutex, indexed by Operation

}  // namespace

void injectFailures(Operation operation, int error, int count) {
    std::lock_guard<std::mutex> lock(faultMutex);
    // Replaces whatever was pending: a count of 2 gives the error twice, then 0; zero or less
    // clears it.
    injected[static_cast<std::size_t>(operation)] = {error, count > 0 ? count : 0};
}

int takeInjectedFailure(Operation operation) {
    std::lock_guard<std::mutex> lock(faultMutex);
    Injected& slot = injected[static_cast<std::size_t>(operation)];
    if (slot.count <= 0) {
        return 0;
    }
    --slot.count;
    return slot.error;
}

}  // namespace platform::pipewire
