#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "vcam/CameraSharedLayout.h"

// The protocol over one mapping of the camera shared memory (see
// CameraSharedLayout.h): header word access, creator defaults and repair,
// the frame and settings sequence lock, and the vacant-image sequence lock.
// It owns nothing; the mapping belongs to CameraSections.
//
// Threads: any thread of any process; writers of one process are
// serialised by the caller (the library's process-wide writer mutex), the
// vacant area by the named vacant-image mutex.
namespace vcam {

struct OutputSnapshot {
    int width = kDefaultWidth;    // validated: even, 2..4096
    int height = kDefaultHeight;  // validated: even, 2..4096
    int fps = kDefaultFps;        // validated: 1..120
    bool nv12Primary = true;
    bool consistent = true;  // false when the lock never settled (defaults used)
};

class CameraSharedMemory {
public:
    explicit CameraSharedMemory(std::uint8_t* base) : base_(base) {}

    std::uint8_t* base() const { return base_; }
    std::uint8_t* slotA() const { return base_ + kSlotAOffset; }
    std::uint8_t* slotB() const { return base_ + kSlotBOffset; }
    std::uint8_t* vacantArea() const { return base_ + kVacantOffset; }

    std::int32_t load(CameraHeaderField field) const { return word(field).load(); }
    void store(CameraHeaderField field, std::int32_t value) const { word(field).store(value); }
    std::int32_t exchange(CameraHeaderField field, std::int32_t value) const {
        return word(field).exchange(value);
    }
    // Returns the new value.
    std::int32_t increment(CameraHeaderField field) const { return word(field).fetch_add(1) + 1; }
    bool compareExchange(CameraHeaderField field, std::int32_t expected,
                         std::int32_t desired) const {
        return word(field).compare_exchange_strong(expected, desired);
    }

    // The creator's defaults, `initialized` stored last. The memory is
    // already zero. Readers leave the vacant sizes at zero (they are zero).
    void writeCreatorDefaults() const;
    // Blocks (yielding) until the creator has set `initialized`.
    void waitInitialized() const;
    // Writer-side repair of out-of-range words. `firstOpen`: this process
    // has just mapped the section, so a frame lock left odd by a writer
    // that died inside it is made even again.
    void repairDefaults(bool firstOpen) const;
    // Reader-side: display settings to defaults when not yet initialised.
    void initializeReaderSettings() const;

    // Publishes one NV12 frame of the output size (already validated: even
    // sides 2..4096) inside the frame lock and marks it new: its rows,
    // `stride` bytes apart (Y rows, then UV rows at nv12 + stride * height),
    // are copied straight into slot A and slot B, the two copies the layout
    // needs. The caller sets the event afterwards.
    void publishFrame(const std::uint8_t* nv12, int stride, int width, int height,
                      std::int32_t pid) const;
    // Publishes a frame of another size: scaled (bilinear) straight into
    // slot A at width x height, then copied to slot B. Source sides even,
    // 2..4096, planes `stride` bytes a row. When the scaler fails, slot A is
    // restored from slot B with the previous size and false is returned:
    // the previous frame stays.
    bool publishScaledFrame(const std::uint8_t* nv12, int stride, int sourceWidth, int sourceHeight,
                            int width, int height, std::int32_t pid) const;
    // Advances frameSequence inside the frame lock (a display setting
    // changed, so readers convert again).
    void announceSettingsChange() const;
    void setOutputFormat(int width, int height, bool nv12Primary) const;

    // Output size and rate, read under the frame lock; out-of-range values
    // give the defaults. Spins at most about `maxWaitMs`.
    OutputSnapshot snapshotOutput(int maxWaitMs = 50) const;

    // Vacant image: the caller holds the vacant-image mutex.
    void writeVacantImage(const std::uint8_t* nv12, int width, int height) const;
    // Consistent copy in up to 8 attempts; false when there is no valid
    // image or no attempt settled.
    bool readVacantImage(std::vector<std::uint8_t>& out, int* width, int* height,
                         std::int32_t* sequence) const;

    // Raw frame lock for readers: a value to start a consistent read, or
    // -1 when it stayed odd past the deadline.
    std::int32_t beginFrameRead(int maxWaitMs) const;
    bool endFrameRead(std::int32_t begin) const;

private:
    // Ends a publish: the frame is new (read count, sequence, payload and
    // writer words), then the frame lock is released.
    void finishPublish(std::int32_t pid) const;

    std::atomic_ref<std::int32_t> word(CameraHeaderField field) const {
        return std::atomic_ref<std::int32_t>(*reinterpret_cast<std::int32_t*>(
            base_ + kHeaderOffset + static_cast<std::uint32_t>(field)));
    }

    std::uint8_t* base_;
};

// True for a side usable as a frame side: 1..4096 and not 0 after rounding
// down to even.
constexpr bool validSide(int side) {
    return side >= 1 && side <= kMaxSide && (side & ~1) != 0;
}

}  // namespace vcam
