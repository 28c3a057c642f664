#pragma once

#include <QSharedMemory>
#include <QSystemSemaphore>

#include "shell/SingleInstanceNames.h"

namespace shell {

// The guard that keeps one running instance per user: a system semaphore
// serialises the probe between processes, and the process that creates the
// 1-byte shared segment is the primary instance until it ends.
//
// Lifecycle across processes: the primary creates the segment and keeps it
// attached for its whole life. A primary killed without cleanup leaves the
// segment behind with nobody attached; the next probe removes such an orphan
// and creates the segment afresh. The semaphore (count 1) is released by the
// kernel when a holder dies.
//
// Threads: GUI thread only.
class SingleInstanceGuard {
public:
    enum class Probe { Primary = 1, Secondary, SemaphoreUnavailable };

    explicit SingleInstanceGuard(const SingleInstanceNames& names);
    ~SingleInstanceGuard() = default;
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard(SingleInstanceGuard&&) = delete;
    SingleInstanceGuard& operator=(SingleInstanceGuard&&) = delete;

    // Acquire, try to create the segment (removing an orphan first when one is
    // found), release. Once Primary, later calls return Primary.
    Probe tryBecomePrimary();
    bool isPrimary() const { return primary_; }
    // True when becoming primary needed the removal of an orphaned segment
    // (reported by the caller once its log is set up).
    bool removedOrphan() const { return removedOrphan_; }
    // Detaches the segment (end of the primary's life; tests).
    void release();

private:
    QSystemSemaphore semaphore_;
    QSharedMemory memory_;
    bool primary_ = false;
    bool removedOrphan_ = false;
};

}  // namespace shell
