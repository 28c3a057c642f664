#pragma once

#include <array>
#include <cstddef>

#include "media/camera/OzraNv12FrameSnapshot.h"

// The cast view's pool of three frame snapshots and its reference to the one
// taken last. A snapshot is free when nobody holds a lease on it; with at
// most one pending and one in work at the camera, one of three is always
// free once the view drops its own last reference.
//
// Threads: the view's (GUI) thread only; leases may be released anywhere.
namespace media {

class SnapshotPool {
public:
    static constexpr std::size_t kSize = 3;

    SnapshotPool();

    // A lease on a free snapshot whose bytes are sized to exactly n, or null
    // (n == 0, or no snapshot free even after dropping the last reference).
    SnapshotRef acquireSnapshot(std::size_t n);

    void setLastSnapshot(SnapshotRef snapshot) { lastSnapshot_ = std::move(snapshot); }
    void dropLastSnapshot() { lastSnapshot_.reset(); }
    const SnapshotRef& lastSnapshot() const { return lastSnapshot_; }
    // Empties the pool (the view's destructor).
    void clear();

private:
    SnapshotRef findFree();

    std::array<std::shared_ptr<OzraNv12FrameSnapshot>, kSize> pool_;
    SnapshotRef lastSnapshot_;
};

}  // namespace media
