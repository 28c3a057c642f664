/*
 * Decides which process is primary by which one creates the shared segment, holding the semaphore
 * meanwhile so that two launches cannot remove and create it at once.
 */
#include "shell/SingleInstanceGuard.h"

#include <QDebug>

namespace shell {

SingleInstanceGuard::SingleInstanceGuard(const SingleInstanceNames& names)
    : semaphore_(names.semaphoreKey, 1, QSystemSemaphore::Open), memory_(names.memoryKey) {
}

SingleInstanceGuard::Probe SingleInstanceGuard::tryBecomePrimary() {
    if (primary_) {
        return Probe::Primary;
    }
    if (!semaphore_.acquire()) {
        return Probe::SemaphoreUnavailable;
    }
    bool created = memory_.create(1, QSharedMemory::ReadWrite);
    if (!created && memory_.error() == QSharedMemory::AlreadyExists) {
        // Attaching and detaching removes the segment when nobody else has it
        // attached, i.e. when the instance that created it has died.
        QSharedMemory probe(memory_.key());
        if (probe.attach(QSharedMemory::ReadOnly)) {
            probe.detach();
        }
        // Fails again while a live primary stays attached, since the probe's detach then leaves
        // the segment in place; the result is Secondary.
        created = memory_.create(1, QSharedMemory::ReadWrite);
        removedOrphan_ = created;
    }
    if (!semaphore_.release()) {
        qWarning() << "Failed to release the single-instance semaphore";
    }
    primary_ = created;
    return created ? Probe::Primary : Probe::Secondary;
}

void SingleInstanceGuard::release() {
    if (memory_.isAttached()) {
        memory_.detach();
    }
    // Cleared so that a later tryBecomePrimary() probes again instead of returning early.
    primary_ = false;
}

}  // namespace shell
