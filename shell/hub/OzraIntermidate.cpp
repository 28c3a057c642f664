/*
 * Keeps the process-wide hub pointer in one atomic: a release store publishes a hub to acquiring
 * readers, and a dying hub unpublishes only itself.
 */
#include "shell/hub/OzraIntermidate.h"

#include <atomic>

namespace {
std::atomic<OzraIntermidate*> gHub{nullptr};
}  // namespace

OzraIntermidate::OzraIntermidate(QObject* parent) : QObject(parent) {
}

OzraIntermidate::~OzraIntermidate() {
    OzraIntermidate* self = this;
    gHub.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

OzraIntermidate* ozraHub() {
    return gHub.load(std::memory_order_acquire);
}

void setOzraHub(OzraIntermidate* hub) {
    gHub.store(hub, std::memory_order_release);
}
