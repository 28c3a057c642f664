#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// One NV12 frame copied out of the frame exchange by the cast view and handed
// by shared reference to the camera worker (luma w x h, then interleaved
// chroma w x h / 2, rows without padding).
//
// Threads: written only by the view's thread while no one else holds it (see
// SnapshotPool); read-only once handed out. `leases` counts the outstanding
// leases of a pool snapshot; it is released with release order by the last
// holder, so the pool's acquire load orders every read before the next write.
namespace media {

struct OzraNv12FrameSnapshot {
    std::vector<std::uint8_t> bytes;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t sequence = 0;
    std::atomic<int> leases{0};
};

using SnapshotRef = std::shared_ptr<OzraNv12FrameSnapshot>;

}  // namespace media
