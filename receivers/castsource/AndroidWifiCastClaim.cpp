#include "receivers/castsource/AndroidWifiCastClaim.h"

#include <mutex>
#include <utility>

#include "receivers/castsource/CastSession.h"

namespace receivers {

std::atomic<std::uint64_t> androidWifiCastIdCounter{0};
std::atomic<std::uint64_t> activeAndroidWifiCastId{0};

namespace {
// Guards ownerAddress and every change of activeAndroidWifiCastId, so the
// two are always read together.
std::mutex ownerMutex;
std::string ownerAddress;
}  // namespace

AndroidWifiCastClaim::AndroidWifiCastClaim(AndroidWifiCastClaim&& other) noexcept
    : castId_(std::exchange(other.castId_, 0)),
      sessionOwner_(std::exchange(other.sessionOwner_, false)) {
}

std::string androidWifiOwnerAddress() {
    std::lock_guard lock(ownerMutex);
    return activeAndroidWifiCastId.load() != 0 ? ownerAddress : std::string();
}

bool AndroidWifiCastClaim::claim(const std::string& peerAddress) {
    if (sessionOwner_) {
        return true;
    }
    std::lock_guard lock(ownerMutex);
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
    ownerAddress = peerAddress;
    castStopRequested.exchange(false);
    return true;
}

bool AndroidWifiCastClaim::release() {
    if (!sessionOwner_ || castId_ == 0) {
        return false;
    }
    std::lock_guard lock(ownerMutex);
    std::uint64_t expected = castId_;
    const bool released = activeAndroidWifiCastId.compare_exchange_strong(expected, 0);
    if (released) {
        ownerAddress.clear();
    }
    sessionOwner_ = false;
    castId_ = 0;
    return released;
}

}  // namespace receivers
