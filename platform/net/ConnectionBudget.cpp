/*
 * Keeps unproven connections in one queue in arrival order, so the first match from the front is
 * the oldest. admit() makes room, then appends the newcomer. Eviction, prove() and release() each
 * take an entry out, so an id leaves once and later calls with it find nothing.
 */
#include "platform/net/ConnectionBudget.h"

#include <algorithm>

namespace platform {

ConnectionBudget::ConnectionBudget(Limits limits) : limits_(limits) {
}

ConnectionBudget::Admission ConnectionBudget::admit(const std::string& peer) {
    std::lock_guard lock(mutex_);
    Admission admission;
    const auto fromPeer = [&peer](const Entry& e) { return e.peer == peer; };
    // A limit of 0 counts as 1; otherwise the loops below would still run with no entry left to
    // evict.
    const std::size_t perPeer = std::max<std::size_t>(limits_.maxUnprovenPerPeer, 1);
    const std::size_t total = std::max<std::size_t>(limits_.maxUnproven, 1);
    while (static_cast<std::size_t>(std::count_if(unproven_.begin(), unproven_.end(), fromPeer)) >=
           perPeer) {
        const auto oldest = std::find_if(unproven_.begin(), unproven_.end(), fromPeer);
        admission.evicted.push_back(oldest->id);
        unproven_.erase(oldest);
    }
    // With a total of 32, an eviction above that left 31 entries means none goes here; 32 entries
    // lose the oldest.
    while (unproven_.size() >= total) {
        admission.evicted.push_back(unproven_.front().id);
        unproven_.pop_front();
    }
    admission.id = nextId_++;
    unproven_.push_back(Entry{admission.id, peer});
    return admission;
}

bool ConnectionBudget::removeLocked(Id id) {
    const auto it = std::find_if(unproven_.begin(), unproven_.end(),
                                 [id](const Entry& e) { return e.id == id; });
    if (it == unproven_.end()) {
        return false;
    }
    unproven_.erase(it);
    return true;
}

bool ConnectionBudget::prove(Id id) {
    std::lock_guard lock(mutex_);
    return removeLocked(id);
}

void ConnectionBudget::release(Id id) {
    std::lock_guard lock(mutex_);
    removeLocked(id);
}

std::size_t ConnectionBudget::unproven() const {
    std::lock_guard lock(mutex_);
    return unproven_.size();
}

std::size_t ConnectionBudget::unprovenFrom(const std::string& peer) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        unproven_.begin(), unproven_.end(), [&peer](const Entry& e) { return e.peer == peer; }));
}

}  // namespace platform
