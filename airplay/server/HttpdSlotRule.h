#pragma once

// Which client gets one of the server port's 12 connection slots, and which
// connection gives its slot up: pure functions over snapshots of the slots
// and of the clients that wait for one, with the time passed in, so that the
// rule can be tried with a made-up clock. The daemon thread (Httpd.cpp)
// applies them on every pass.
//
// The rule, so that clients that send their requests a byte at a time cannot
// keep a sender out:
// - A waiting client is offered a slot once it has sent bytes; a whole
//   request goes before a partial one, and among clients of one kind those
//   of a peer address that holds fewer slots go first, then the oldest.
// - Any waiting client with bytes takes a free slot, or the slot of the
//   longest idle connection that may give way (see HttpdSlotView::held),
//   idle for kHttpdEvictAfterMs at least.
// - A client whose whole request waits may also take the slot of a request
//   that has been under way (since it was given its slot, or since its
//   first byte) for the overdue time: the one of the peer that holds most
//   slots, the oldest of them. A slow request thus keeps its slot while
//   nobody who is ready waits.
// - When the waiting list is full, the client that has sent least gives way
//   (nothing before part of a request before a whole one), from the peer
//   with most waiting clients, the oldest of them.

#include <chrono>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace airplay {

using HttpdClock = std::chrono::steady_clock;

// What a waiting client has sent so far (its bytes still wait unread in the
// socket).
enum class WaitingReadiness {
    Silent = 1,  // nothing
    Partial,     // the start of a request
    Whole,       // a complete request, or bytes that the parser refuses
};

// Bytes a waiting client has sent, as far as they are looked at (at most
// kHttpdReadinessPeekBytes). Whole when a complete request (head and body)
// is there, when the parser refuses the bytes (the slot's own parse then
// closes the connection at once), when they answer a request of ours
// ("HTTP/1.1" first: a reversed connection) and when the peek is full.
constexpr std::size_t kHttpdReadinessPeekBytes = 16384;
WaitingReadiness httpd_readiness_of(const char* bytes, std::size_t length);

// A connection slot as the rule sees it.
struct HttpdSlotView {
    bool inUse = false;
    // May not give its slot up: the RAOP client, a reversed connection, a
    // connection with answer bytes still to send, or one whose session has
    // live streams.
    bool held = false;
    bool requestUnderWay = false;
    HttpdClock::time_point lastActivity;    // idle since (no request under way)
    HttpdClock::time_point requestStarted;  // the request under way began
    std::string_view peer;                  // the remote address, raw bytes
};

// A client waiting for a slot as the rule sees it.
struct HttpdWaitingView {
    WaitingReadiness readiness = WaitingReadiness::Silent;
    HttpdClock::time_point acceptedAt;
    std::string_view peer;  // the remote address, raw bytes
};

struct HttpdSlotTimes {
    HttpdClock::duration evictIdleAfter;
    HttpdClock::duration overdueAfter;
};

// The slot that a waiting client of `readiness` gets at `now`: a free one;
// else the longest idle one that may give way; else, for a whole request,
// the overdue request's slot chosen as above. -1 when none (a silent
// client never gets one).
int httpd_slot_for_waiting(std::span<const HttpdSlotView> slots, WaitingReadiness readiness,
                           HttpdClock::time_point now, const HttpdSlotTimes& times);

// Indexes of the waiting clients that have sent bytes, in the order in which
// they are offered slots.
std::vector<std::size_t> httpd_waiting_order(std::span<const HttpdWaitingView> waiting,
                                             std::span<const HttpdSlotView> slots);

// Index of the waiting client that gives way to a newcomer when the list is
// full (the list must not be empty).
std::size_t httpd_waiting_to_drop(std::span<const HttpdWaitingView> waiting);

}  // namespace airplay
