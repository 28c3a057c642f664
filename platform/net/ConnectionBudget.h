#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// How many connections a listener holds before they have proved themselves
// (sent a first valid message), in total and per peer address.
//
// A listener admits every accepted connection here and keeps it without a
// worker thread of its own until it proves itself or times out. When a new
// connection would pass a limit, the oldest unproven connection in that
// limit's scope gives way: the same peer's oldest when the peer's limit is
// reached, else the listener's oldest. So a flood of idle connections never
// locks a listener: every newcomer gets the time of many arrivals to send
// its first message, and a flood from one address only displaces its own.
//
// The budget only counts; the listener closes the connections it is told to
// evict. Peers are named by any stable text (the normalised address).
//
// Threads: every method may be called from any thread (one mutex).
namespace platform {

class ConnectionBudget {
public:
    using Id = std::uint64_t;

    struct Limits {
        std::size_t maxUnproven = 32;
        std::size_t maxUnprovenPerPeer = 8;
    };

    struct Admission {
        Id id = 0;                // never 0 for an admitted connection
        std::vector<Id> evicted;  // to be closed by the caller; already forgotten here
    };

    explicit ConnectionBudget(Limits limits);

    // Counts a new unproven connection from `peer`.
    Admission admit(const std::string& peer);
    // The connection proved itself: it no longer counts. False when `id` is
    // not an unproven connection (evicted, released or never admitted).
    bool prove(Id id);
    // The connection closed before proving itself. Unknown ids are ignored.
    void release(Id id);

    std::size_t unproven() const;
    std::size_t unprovenFrom(const std::string& peer) const;
    const Limits& limits() const { return limits_; }

private:
    struct Entry {
        Id id;
        std::string peer;
    };
    bool removeLocked(Id id);

    const Limits limits_;
    mutable std::mutex mutex_;
    // Guarded by mutex_; oldest first.
    std::deque<Entry> unproven_;
    Id nextId_ = 1;
};

}  // namespace platform
