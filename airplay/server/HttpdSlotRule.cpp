/*
 * Grades what each waiting client has sent, ranks those clients, and picks the slot or the client
 * that gives way, working only from the snapshots and time passed in. httpd_readiness_of produces
 * the grade that the other public functions branch on. Grades are compared with < and >, so the
 * numeric order of WaitingReadiness is part of the rule. Peers are counted in maps whose
 * string_view keys point into the caller's address bytes, which must stay valid during the call.
 * No state survives between calls.
 */
#include "airplay/server/HttpdSlotRule.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "airplay/server/DaemonRequest.h"

namespace airplay {

WaitingReadiness httpd_readiness_of(const char* bytes, std::size_t length) {
    if (length == 0) {
        return WaitingReadiness::Silent;
    }
    if (length >= 8 && std::memcmp(bytes, "HTTP/1.1", 8) == 0) {
        return WaitingReadiness::Whole;
    }
    // A full peek can never show more bytes, so without this a request longer than 16384 bytes
    // would stay Partial however long it waited.
    if (length >= kHttpdReadinessPeekBytes) {
        return WaitingReadiness::Whole;
    }
    // The parser is a throwaway: every call feeds it all the peeked bytes from the start, so no
    // parse state has to be kept per waiting client.
    daemon_request* request = daemon_request_create();
    if (request == nullptr) {
        return WaitingReadiness::Whole;  // the slot's own parse fails alike
    }
    daemon_request_feed(request, bytes, length);
    const bool settled = daemon_request_complete(request) || daemon_request_failed(request);
    daemon_request_destroy(request);
    return settled ? WaitingReadiness::Whole : WaitingReadiness::Partial;
}

namespace {

// Free slots are not counted, so a peer without a used slot has no entry; lookups must allow for
// that.
std::map<std::string_view, int> slotsPerPeer(std::span<const HttpdSlotView> slots) {
    std::map<std::string_view, int> count;
    for (const HttpdSlotView& slot : slots) {
        if (slot.inUse) {
            count[slot.peer]++;
        }
    }
    return count;
}

}  // namespace

int httpd_slot_for_waiting(std::span<const HttpdSlotView> slots, WaitingReadiness readiness,
                           HttpdClock::time_point now, const HttpdSlotTimes& times) {
    if (readiness == WaitingReadiness::Silent) {
        return -1;
    }
    int idle = -1;
    for (std::size_t i = 0; i < slots.size(); i++) {
        const HttpdSlotView& slot = slots[i];
        if (!slot.inUse) {
            // A free slot wins at once, even over an idle candidate found earlier: with slot 0
            // evictable and slot 3 free, the result is 3.
            return static_cast<int>(i);
        }
        if (slot.held || slot.requestUnderWay || now - slot.lastActivity < times.evictIdleAfter) {
            continue;
        }
        if (idle < 0 || slot.lastActivity < slots[static_cast<std::size_t>(idle)].lastActivity) {
            idle = static_cast<int>(i);
        }
    }
    if (idle >= 0 || readiness != WaitingReadiness::Whole) {
        return idle;
    }
    const std::map<std::string_view, int> perPeer = slotsPerPeer(slots);
    int overdue = -1;
    int overduePeerSlots = 0;
    for (std::size_t i = 0; i < slots.size(); i++) {
        const HttpdSlotView& slot = slots[i];
        if (!slot.inUse || slot.held || !slot.requestUnderWay ||
            now - slot.requestStarted < times.overdueAfter) {
            continue;
        }
        // at() cannot throw here, because the slot passed the inUse test and so was counted.
        const int peerSlots = perPeer.at(slot.peer);
        // Slot count outranks age: an overdue request of a peer with 3 slots is chosen over an
        // older one of a peer with 1.
        if (overdue < 0 || peerSlots > overduePeerSlots ||
            (peerSlots == overduePeerSlots &&
             slot.requestStarted < slots[static_cast<std::size_t>(overdue)].requestStarted)) {
            overdue = static_cast<int>(i);
            overduePeerSlots = peerSlots;
        }
    }
    return overdue;
}

std::vector<std::size_t> httpd_waiting_order(std::span<const HttpdWaitingView> waiting,
                                             std::span<const HttpdSlotView> slots) {
    const std::map<std::string_view, int> perPeer = slotsPerPeer(slots);
    auto slotsOf = [&perPeer](std::string_view peer) {
        const auto found = perPeer.find(peer);
        return found == perPeer.end() ? 0 : found->second;
    };
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < waiting.size(); i++) {
        if (waiting[i].readiness != WaitingReadiness::Silent) {
            order.push_back(i);
        }
    }
    // Indexes are sorted, not views, so results refer to the caller's list; full ties keep their
    // list order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const HttpdWaitingView& x = waiting[a];
        const HttpdWaitingView& y = waiting[b];
        if (x.readiness != y.readiness) {
            return x.readiness > y.readiness;
        }
        const int xSlots = slotsOf(x.peer);
        const int ySlots = slotsOf(y.peer);
        if (xSlots != ySlots) {
            return xSlots < ySlots;
        }
        return x.acceptedAt < y.acceptedAt;
    });
    return order;
}

std::size_t httpd_waiting_to_drop(std::span<const HttpdWaitingView> waiting) {
    std::map<std::string_view, int> perPeer;
    for (const HttpdWaitingView& w : waiting) {
        perPeer[w.peer]++;
    }
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < waiting.size(); i++) {
        const HttpdWaitingView& x = waiting[i];
        const HttpdWaitingView& best = waiting[chosen];
        if (x.readiness != best.readiness) {
            // Silent (1) replaces Whole (3) as the choice; peer counts and age matter only between
            // equal grades.
            if (x.readiness < best.readiness) {
                chosen = i;
            }
            continue;
        }
        const int xPeer = perPeer[x.peer];
        const int bestPeer = perPeer[best.peer];
        if (xPeer > bestPeer || (xPeer == bestPeer && x.acceptedAt < best.acceptedAt)) {
            chosen = i;
        }
    }
    return chosen;
}

}  // namespace airplay
