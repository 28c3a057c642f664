/*
 * Lends out reusable frame buffers so that steady playback need not allocate one per frame.
 * acquireSnapshot refills missing entries, findFree leases an idle one, and the lease's deleter
 * lowers the count from whichever thread drops the last reference.
 */
#include "media/camera/SnapshotPool.h"

#include <new>

namespace media {

SnapshotPool::SnapshotPool() {
    try {
        for (auto& entry : pool_) {
            entry = std::make_shared<OzraNv12FrameSnapshot>();
        }
    } catch (const std::bad_alloc&) {
        clear();
    }
}

void SnapshotPool::clear() {
    lastSnapshot_.reset();
    for (auto& entry : pool_) {
        entry.reset();
    }
}

SnapshotRef SnapshotPool::findFree() {
    for (auto& entry : pool_) {
        if (entry && entry->leases.load(std::memory_order_acquire) == 0) {
            // Testing and raising the count are two steps, which works because only the view's
            // thread takes leases; other threads can only lower it.
            entry->leases.fetch_add(1, std::memory_order_relaxed);
            // The lease keeps the pool entry alive and gives it back when the
            // last copy of the reference is gone.
            try {
                return SnapshotRef(entry.get(), [keep = entry](OzraNv12FrameSnapshot* s) {
                    s->leases.fetch_sub(1, std::memory_order_release);
                });
            } catch (const std::bad_alloc&) {
                entry->leases.fetch_sub(1, std::memory_order_release);
                return nullptr;
            }
        }
    }
    return nullptr;
}

SnapshotRef SnapshotPool::acquireSnapshot(std::size_t n) {
    if (n == 0) {
        return nullptr;
    }
    try {
        for (auto& entry : pool_) {
            if (!entry) {
                entry = std::make_shared<OzraNv12FrameSnapshot>();
            }
        }
    } catch (const std::bad_alloc&) {
        // Go on with the snapshots that exist.
    }
    SnapshotRef snapshot = findFree();
    if (!snapshot) {
        // The pool's own reference also holds a lease and may be what keeps the third entry busy,
        // so it is given up before the second search.
        lastSnapshot_.reset();
        snapshot = findFree();
    }
    if (!snapshot) {
        return nullptr;
    }
    try {
        snapshot->bytes.resize(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return snapshot;
}

}  // namespace media
