#include "receivers/castsource/AndroidWifiCastClaim.h"

#include "receivers/castsource/CastSession.h"

namespace receivers {

std::atomic<std::uint64_t> androidWifiCastIdCounter{0};
std::atomic<std::uint64_t> activeAndroidWifiCastId{0};

bool AndroidWifiCastClaim::claim() {
    if (sessionOwner_) {
        return true;
    }
    if (currentCastSource.load() != CastSourceKind::None) {
        return false;
    }
    const std::uint64_t id = androidWifiCastIdCounter.fetch_add(1) + 1;
    std::uint64_t expected = 0;
    if (!activeAndroidWifiCastId.compare_exchange_strong(expected, id)) {
        return false;
    }
    // The source test and the store are one step, so a receiver on another
    // thread that took the session meanwhile wins and this claim is undone.
    if (!takeCastSourceFromNone(CastSourceKind::AndroidWifi)) {
        std::uint64_t mine = id;
        activeAndroidWifiCastId.compare_exchange_strong(mine, 0);
        return false;
    }
    castId_ = id;
    sessionOwner_ = true;
    castStopRequested.exchange(false);
    return true;
}

bool AndroidWifiCastClaim::release() {
    if (!sessionOwner_ || castId_ == 0) {
        return false;
    }
    std::uint64_t expected = castId_;
    const bool released = activeAndroidWifiCastId.compare_exchange_strong(expected, 0);
    sessionOwner_ = false;
    castId_ = 0;
    return released;
}

}  // namespace receivers
