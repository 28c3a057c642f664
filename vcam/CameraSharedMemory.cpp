/*
 * Runs the shared-memory protocol between a writer and its readers, using two sequence locks that
 * are odd while a write is in progress. Frame writers raise FrameSeqLock, change the size words
 * and slots, and raise it again; finishPublish also advances FrameSequence to mark a new frame.
 * Readers take an even value from beginFrameRead, read, and keep the result if endFrameRead still
 * sees that value. The vacant image follows the same pattern under its own lock. Parity works with
 * one writer at a time, so callers must serialise the writing methods.
 */
#include "vcam/CameraSharedMemory.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "vcam/FrameConverter.h"

namespace vcam {

namespace {

using Field = CameraHeaderField;
using Clock = std::chrono::steady_clock;

// Longer than any frame copy (64 MiB at memory speed takes a few ms).
constexpr int kStuckLockMs = 200;

}  // namespace

// The frame lock, the frame sequence and the payload word are not written and keep the zero of the
// fresh section, so the lock starts even.
void CameraSharedMemory::writeCreatorDefaults() const {
    exchange(Field::OutputWidth, kDefaultWidth);
    exchange(Field::OutputHeight, kDefaultHeight);
    exchange(Field::OutputFps, kDefaultFps);
    exchange(Field::Nv12Primary, 1);
    exchange(Field::Reserved, 0);
    exchange(Field::WriterPid, 0);
    exchange(Field::CameraOn, 1);
    exchange(Field::Mirror, 0);
    exchange(Field::Flip, 0);
    exchange(Field::RotationQuarterTurns, 0);
    exchange(Field::VacantValid, 0);
    exchange(Field::VacantWidth, 0);
    exchange(Field::VacantHeight, 0);
    exchange(Field::VacantBytes, 0);
    exchange(Field::VacantSeqLock, 0);
    // SettingsInitialized goes in before Initialized, so whoever passes waitInitialized finds it
    // set and does not reset the display settings.
    exchange(Field::SettingsInitialized, 1);
    exchange(Field::Initialized, 1);
}

void CameraSharedMemory::waitInitialized() const {
    while (load(Field::Initialized) == 0) {
        std::this_thread::yield();
    }
}

void CameraSharedMemory::repairDefaults(bool firstOpen) const {
    // Width and height are replaced as a pair, so a good width is not left beside a default
    // height. Sides above the limit pass here; snapshotOutput swaps them for the defaults.
    if (load(Field::OutputWidth) <= 0 || load(Field::OutputHeight) <= 0) {
        exchange(Field::OutputWidth, kDefaultWidth);
        exchange(Field::OutputHeight, kDefaultHeight);
    }
    if (load(Field::OutputFps) <= 0) {
        exchange(Field::OutputFps, kDefaultFps);
    }
    // The unsigned cast lets one comparison catch negatives as well: -1 becomes 4294967295, which
    // is above 1.
    if (static_cast<std::uint32_t>(load(Field::Nv12Primary)) > 1) {
        exchange(Field::Nv12Primary, 1);
    }
    if (load(Field::SettingsInitialized) != 1) {
        exchange(Field::CameraOn, 1);
        exchange(Field::Mirror, 0);
        exchange(Field::Flip, 0);
        exchange(Field::RotationQuarterTurns, 0);
        exchange(Field::VacantValid, 0);
        exchange(Field::VacantWidth, 0);
        exchange(Field::VacantHeight, 0);
        exchange(Field::VacantBytes, 0);
        exchange(Field::VacantSeqLock, 0);
        exchange(Field::SettingsInitialized, 1);
    }
    // A writer process that died inside the frame lock left it odd, and
    // every reader would wait on it. A live writer in another process
    // leaves the lock within a frame copy; only a value that stays odd and
    // unchanged past kStuckLockMs is taken as left by a dead one (making a
    // live writer's lock even would invert its parity for good).
    if (firstOpen) {
        const std::int32_t lock = load(Field::FrameSeqLock);
        if ((lock & 1) != 0) {
            const auto deadline = Clock::now() + std::chrono::milliseconds(kStuckLockMs);
            while (load(Field::FrameSeqLock) == lock && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The exchange succeeds just when the lock still holds the value first seen: a stuck 7
            // becomes 8, while a writer that has moved on to 8 or 9 is left alone.
            compareExchange(Field::FrameSeqLock, lock, lock + 1);
        }
    }
}

void CameraSharedMemory::initializeReaderSettings() const {
    if (load(Field::SettingsInitialized) != 1) {
        exchange(Field::CameraOn, 1);
        exchange(Field::Mirror, 0);
        exchange(Field::Flip, 0);
        exchange(Field::RotationQuarterTurns, 0);
        exchange(Field::VacantValid, 0);
        exchange(Field::VacantSeqLock, 0);
        exchange(Field::SettingsInitialized, 1);
    }
}

namespace {

// Rows of a frame `stride` bytes apart into a packed slot (stride = width).
void copyFrameRows(std::uint8_t* slot, const std::uint8_t* nv12, int stride, int width,
                   int height) {
    // NV12 has a full-height Y plane and a half-height UV plane, both width bytes a row: 1920
    // lines make 2880 rows.
    const int rows = height + height / 2;
    if (stride == width) {
        std::memcpy(slot, nv12, static_cast<std::size_t>(width) * rows);
        return;
    }
    for (int row = 0; row < rows; ++row) {
        std::memcpy(slot + static_cast<std::size_t>(row) * width,
                    nv12 + static_cast<std::size_t>(row) * stride, static_cast<std::size_t>(width));
    }
}

}  // namespace

// Must be called with the frame lock odd; the closing increment makes it even and lets readers in.
// FrameReads is cleared before the sequence moves, so the old count is gone by the time the new
// frame shows.
void CameraSharedMemory::finishPublish(std::int32_t pid) const {
    // The read-modify-writes below are full barriers: the copies are
    // visible before the new sequence.
    exchange(Field::FrameReads, 0);
    increment(Field::FrameSequence);
    exchange(Field::HasPayload, 1);
    exchange(Field::WriterPid, pid);
    exchange(Field::WriterPresent, 1);
    increment(Field::FrameSeqLock);
}

void CameraSharedMemory::publishFrame(const std::uint8_t* nv12, int stride, int width, int height,
                                      std::int32_t pid) const {
    // The lock goes odd before the first changed word, so a reader that mixes the old size with
    // new rows fails endFrameRead and discards them.
    increment(Field::FrameSeqLock);
    store(Field::OutputWidth, width);
    store(Field::OutputHeight, height);
    copyFrameRows(slotA(), nv12, stride, width, height);
    copyFrameRows(slotB(), nv12, stride, width, height);
    finishPublish(pid);
}

bool CameraSharedMemory::publishScaledFrame(const std::uint8_t* nv12, int stride, int sourceWidth,
                                            int sourceHeight, int width, int height,
                                            std::int32_t pid) const {
    increment(Field::FrameSeqLock);
    // Kept because the size words are overwritten before the scaler's result is known.
    const std::int32_t oldWidth = load(Field::OutputWidth);
    const std::int32_t oldHeight = load(Field::OutputHeight);
    store(Field::OutputWidth, width);
    store(Field::OutputHeight, height);
    const std::size_t luma = static_cast<std::size_t>(width) * height;
    const std::uint8_t* sourceUv = nv12 + static_cast<std::size_t>(stride) * sourceHeight;
    if (!nv12Scale(nv12, stride, sourceUv, stride, sourceWidth, sourceHeight, slotA(), width,
                   slotA() + luma, width, width, height)) {
        // Slot B still holds the previous frame: put it back, unannounced.
        store(Field::OutputWidth, oldWidth);
        store(Field::OutputHeight, oldHeight);
        if (validSide(oldWidth) && validSide(oldHeight)) {
            std::memcpy(slotA(), slotB(), nv12Bytes(oldWidth & ~1, oldHeight & ~1));
        }
        // The lock still has to become even on failure, but FrameSequence stays put, so the
        // restored picture does not count as a new frame.
        increment(Field::FrameSeqLock);
        return false;
    }
    std::memcpy(slotB(), slotA(), nv12Bytes(width, height));
    finishPublish(pid);
    return true;
}

// The two lock steps end on an even value and make a read in progress fail its end check, although
// no pixels change.
void CameraSharedMemory::announceSettingsChange() const {
    increment(Field::FrameSeqLock);
    increment(Field::FrameSequence);
    exchange(Field::HasPayload, 1);
    increment(Field::FrameSeqLock);
}

void CameraSharedMemory::setOutputFormat(int width, int height, bool nv12Primary) const {
    increment(Field::FrameSeqLock);
    // The slots hold the last frame at the old output size, and readers
    // read them at the header's size: the frame is scaled to the new size
    // with it, so a repeat (or a conversion after a display-setting change)
    // never reads the old bytes with the new geometry.
    int oldWidth = load(Field::OutputWidth);
    int oldHeight = load(Field::OutputHeight);
    if (validSide(oldWidth) && validSide(oldHeight)) {
        oldWidth &= ~1;
        oldHeight &= ~1;
        if (oldWidth != width || oldHeight != height) {
            const std::size_t oldLuma = static_cast<std::size_t>(oldWidth) * oldHeight;
            const std::size_t newLuma = static_cast<std::size_t>(width) * height;
            // Scaling goes from slot A into slot B because source and target must not overlap, and
            // the result is copied back so both slots match. Going to 1280 x 720, the UV rows
            // start at byte 921600.
            if (nv12Scale(slotA(), oldWidth, slotA() + oldLuma, oldWidth, oldWidth, oldHeight,
                          slotB(), width, slotB() + newLuma, width, width, height)) {
                std::memcpy(slotA(), slotB(), nv12Bytes(width, height));
            }
        }
    }
    store(Field::OutputWidth, width);
    store(Field::OutputHeight, height);
    store(Field::Nv12Primary, nv12Primary ? 1 : 0);
    increment(Field::FrameSeqLock);
}

std::int32_t CameraSharedMemory::beginFrameRead(int maxWaitMs) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(maxWaitMs);
    while (true) {
        const std::int32_t value = load(Field::FrameSeqLock);
        if ((value & 1) == 0) {
            return value;
        }
        // The lock is tested before the deadline, so a wait of 0 still gets one try. The -1 is odd
        // and cannot be mistaken for a start value.
        if (Clock::now() >= deadline) {
            return -1;
        }
        std::this_thread::yield();
    }
}

// Needs the value from beginFrameRead. After a start at 8, a writer inside (9) or one already done
// (10) makes this false, and the data read must be dropped. The fetch_add counts as a write, so
// readers need a writable mapping too.
bool CameraSharedMemory::endFrameRead(std::int32_t begin) const {
    // A read-modify-write of the lock (adding 0) orders every read of the
    // protected bytes before it, as a full fence would.
    return word(Field::FrameSeqLock).fetch_add(0, std::memory_order_acq_rel) == begin;
}

OutputSnapshot CameraSharedMemory::snapshotOutput(int maxWaitMs) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(maxWaitMs);
    OutputSnapshot snapshot;
    int width = 0;
    int height = 0;
    int fps = 0;
    int primary = 1;
    while (true) {
        const std::int32_t begin = beginFrameRead(maxWaitMs);
        if (begin >= 0) {
            width = load(Field::OutputWidth);
            height = load(Field::OutputHeight);
            fps = load(Field::OutputFps);
            primary = load(Field::Nv12Primary);
            if (endFrameRead(begin)) {
                break;
            }
        }
        // A frame lock that stayed odd, or reads overtaken by writers until the deadline, end here
        // with the default size and rate; the NV12 flag is read without the lock.
        if (begin < 0 || Clock::now() >= deadline) {
            snapshot.consistent = false;
            snapshot.nv12Primary = load(Field::Nv12Primary) != 0;
            return snapshot;
        }
    }
    // Checked after the loop, on values from one consistent read. 1281 x 721 becomes 1280 x 720;
    // if either side is unusable, both keep the defaults.
    if (validSide(width) && validSide(height)) {
        snapshot.width = width & ~1;
        snapshot.height = height & ~1;
    }
    snapshot.fps = fps <= 0 ? kDefaultFps : (fps > kMaxFps ? kMaxFps : fps);
    snapshot.nv12Primary = primary != 0;
    return snapshot;
}

void CameraSharedMemory::writeVacantImage(const std::uint8_t* nv12, int width, int height) const {
    // An odd value here was left by a writer that ended midway, since the caller holds the
    // vacant-image mutex. One extra step restores the parity: 5 goes to 6, then 7 while writing,
    // then 8.
    if ((load(Field::VacantSeqLock) & 1) != 0) {
        increment(Field::VacantSeqLock);
    }
    increment(Field::VacantSeqLock);
    exchange(Field::VacantValid, 0);
    const std::size_t bytes = nv12Bytes(width, height);
    std::memcpy(vacantArea(), nv12, bytes);
    exchange(Field::VacantWidth, width);
    exchange(Field::VacantHeight, height);
    exchange(Field::VacantBytes, static_cast<std::int32_t>(bytes));
    exchange(Field::VacantValid, 1);
    increment(Field::VacantSeqLock);
}

bool CameraSharedMemory::readVacantImage(std::vector<std::uint8_t>& out, int* width, int* height,
                                         std::int32_t* sequence) const {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::int32_t begin = load(Field::VacantSeqLock);
        if ((begin & 1) != 0) {
            std::this_thread::yield();
            continue;
        }
        const int w = load(Field::VacantWidth);
        const int h = load(Field::VacantHeight);
        const int bytes = load(Field::VacantBytes);
        if (load(Field::VacantValid) == 0 || w < 1 || w > kMaxSide || h < 1 || h > kMaxSide ||
            (w & 1) != 0 || (h & 1) != 0) {
            return false;
        }
        const std::size_t need = nv12Bytes(w, h);
        if (need > kSlotBytes || bytes < 0 || static_cast<std::size_t>(bytes) < need) {
            return false;
        }
        // An attempt that is then overtaken by a writer has already resized and filled out; width,
        // height and sequence are set only on success.
        out.resize(need);
        std::memcpy(out.data(), vacantArea(), need);
        if (word(Field::VacantSeqLock).fetch_add(0, std::memory_order_acq_rel) == begin) {
            *width = w;
            *height = h;
            *sequence = begin;
            return true;
        }
    }
    return false;
}

}  // namespace vcam
