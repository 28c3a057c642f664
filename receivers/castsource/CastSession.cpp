/*
 * Holds the cast session's shared state and its transitions. Competing receivers enter through one
 * compare-and-swap from None, setCastSource overwrites whatever is there, and resetCastSource
 * opens the session to the next claim.
 */
#include "receivers/castsource/CastSession.h"

namespace receivers {

// None is -1, so plain zero initialisation would read as AndroidWifi.
std::atomic<CastSourceKind> currentCastSource{CastSourceKind::None};
std::atomic<bool> castSessionActive{false};
std::atomic<bool> castStopRequested{false};
std::atomic<bool> cableSessionPending{false};
std::atomic<bool> usbDriverInstallPending{false};

bool takeCastSourceFromNone(CastSourceKind kind) {
    CastSourceKind expected = CastSourceKind::None;
    if (!currentCastSource.compare_exchange_strong(expected, kind)) {
        return false;
    }
    castSessionActive.store(true);
    return true;
}

void setCastSource(CastSourceKind kind) {
    currentCastSource.store(kind);
}

namespace {
std::atomic<ClientDropFunction> airplayClientDrop{nullptr};
}  // namespace

void setAirplayClientDrop(ClientDropFunction drop) {
    airplayClientDrop.store(drop);
}

bool dropAirplayClient() {
    // Loaded once, so the pointer tested for null is the one called.
    const ClientDropFunction drop = airplayClientDrop.load();
    if (drop == nullptr) {
        return false;
    }
    drop();
    return true;
}

void resetCastSource() {
    currentCastSource.store(CastSourceKind::None);
    castSessionActive.store(false);
}

}  // namespace receivers
