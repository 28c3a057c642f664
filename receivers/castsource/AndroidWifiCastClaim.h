#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The claim that admits exactly one Android Wi-Fi video connection as the
// owner of the cast session.
//
// Threads: claim() runs on the video server's thread for every connection
// that proved itself (sent a first valid record); release() on that
// connection's thread. The process-wide owner id is changed only by
// compare-and-swap, so a late release never clears a newer owner. The
// owner's address is kept with the id, under one lock, for the sound
// connection's check.
namespace receivers {

// Cast ids handed out so far (ids start at 1 and are never reused).
extern std::atomic<std::uint64_t> androidWifiCastIdCounter;
// 0 = no Android Wi-Fi connection owns the session, else its cast id.
extern std::atomic<std::uint64_t> activeAndroidWifiCastId;

class AndroidWifiCastClaim {
public:
    // Tries to make this connection the session owner. On success the cast
    // source becomes AndroidWifi (taken from None in one step),
    // castSessionActive is set, castStopRequested cleared and `peerAddress`
    // (the phone's normalised address) recorded as the owner's.
    bool claim(const std::string& peerAddress = {});

    // Gives the ownership back. Returns true when this call released it.
    // Never changes the current cast source. Safe to call more than once.
    bool release();

    std::uint64_t castId() const { return castId_; }
    bool sessionOwner() const { return sessionOwner_; }

    AndroidWifiCastClaim() = default;
    AndroidWifiCastClaim(const AndroidWifiCastClaim&) = delete;
    AndroidWifiCastClaim& operator=(const AndroidWifiCastClaim&) = delete;
    AndroidWifiCastClaim(AndroidWifiCastClaim&& other) noexcept;
    AndroidWifiCastClaim& operator=(AndroidWifiCastClaim&&) = delete;
    ~AndroidWifiCastClaim() = default;

private:
    // Connection thread only (claimed before the thread starts).
    std::uint64_t castId_ = 0;
    bool sessionOwner_ = false;
};

// The address of the phone whose video connection owns the session; empty
// while no Android Wi-Fi connection owns it.
std::string androidWifiOwnerAddress();

}  // namespace receivers
