#pragma once

namespace platform {

enum class WaitResult {
    Signaled,   // the event was set / the mutex is now owned
    Abandoned,  // the mutex is owned, but its previous owner died holding it
    Timeout,
    Failed,
};

// Timeout value meaning "wait without limit".
inline constexpr int kWaitInfinite = -1;

}  // namespace platform
