/*
 * Puts the vacant picture into the camera shared memory by two routes. setVacantImg converts a
 * BMP, stores its path, then writes the pixels and sets the event. ensureVacantImage runs on the
 * reading side and falls back to that stored path when no valid picture is present. Both routes
 * write while holding the named mutex from takeVacantMutex, taken last: after the writer mutex on
 * one route, after the fallback lock on the other.
 */
#include "vcam/VacantImage.h"

#include <filesystem>
#include <mutex>
#include <shared_mutex>

#include "platform/base/LastError.h"
#include "platform/sync/NamedMutex.h"
#include "vcam/BmpReader.h"
#include "vcam/CameraRegistry.h"
#include "vcam/CameraSections.h"
#include "vcam/CameraWriter.h"
#include "vcam/TextArgument.h"

namespace vcam {

namespace {

using Field = CameraHeaderField;
constexpr int kVacantMutexWaitMs = 5000;

std::uint32_t finish(std::uint32_t result) {
    platform::setLastError(result);
    return result;
}

// Guards the once-flag of the registry fallback.
std::shared_mutex& fallbackLock() {
    // Allocated once and never deleted, so threads still running during process exit can lock it.
    static std::shared_mutex* lock = new std::shared_mutex();
    return *lock;
}
bool fallbackTried = false;  // guarded by fallbackLock()

// Owns the vacant-image mutex for one write.
struct VacantMutexHold {
    // Null when the lock was not obtained; error then holds the code. The holder must call
    // unlock() itself after writing.
    std::unique_ptr<platform::NamedMutex> mutex;
    std::uint32_t error = 0;
};

VacantMutexHold takeVacantMutex() {
    VacantMutexHold hold;
    auto opened = platform::NamedMutex::createOrOpen(kVacantMutexName, sharedObjectMode());
    if (!opened.mutex) {
        hold.error = opened.error != 0 ? opened.error : code::kOpenFailed;
        return hold;
    }
    switch (opened.mutex->lock(kVacantMutexWaitMs)) {
        case platform::WaitResult::Signaled:
        // An abandoned mutex still passes ownership to this caller, so a writer that died holding
        // it does not block later ones.
        case platform::WaitResult::Abandoned:
            hold.mutex = std::move(opened.mutex);
            break;
        case platform::WaitResult::Timeout:
            hold.error = code::kBusy;
            break;
        case platform::WaitResult::Failed:
            hold.error = code::kLockFailed;
            break;
    }
    return hold;
}

bool loadVacantImageFromRegistry(const CameraSharedMemory& memory) {
    const auto path = readSdkString(kVacantImagePathValue);
    if (!path) {
        return false;
    }
    Nv12Image image;
    // Reading and converting happen before the mutex is taken, so other processes do not wait on
    // file access.
    if (loadBmpAsNv12(*path, &image) != 0 || image.bytes.empty() ||
        image.bytes.size() > kSlotBytes) {
        return false;
    }
    VacantMutexHold hold = takeVacantMutex();
    if (!hold.mutex) {
        return false;
    }
    // Another process may have stored a picture before the mutex was obtained; that one is kept,
    // and the result is still true.
    if (memory.load(Field::VacantValid) == 0) {
        memory.writeVacantImage(image.bytes.data(), image.width, image.height);
    }
    hold.mutex->unlock();
    return true;
}

}  // namespace

std::uint32_t setVacantImg(const char16_t* pathArgument) {
    platform::setLastError(0);
    const std::u16string cleaned = cleanPathArgument(pathArgument);
    if (cleaned.empty()) {
        return finish(code::kInvalidParameter);
    }
    std::string fullPath;
    if (!resolveFullPath(cleaned, &fullPath)) {
        return finish(code::kBadPathname);
    }
    std::error_code ec;
    if (!std::filesystem::exists(fullPath, ec)) {
        return finish(code::kFileNotFound);
    }
    Nv12Image image;
    if (const std::uint32_t error = loadBmpAsNv12(fullPath, &image); error != 0) {
        return finish(error);
    }
    if (image.bytes.empty() || image.bytes.size() > kSlotBytes) {
        return finish(code::kNotEnoughMemory);
    }
    // The path is stored before shared memory is touched, so if a later step fails, such as a
    // mutex timeout, the call returns an error but the path stays remembered.
    if (const std::uint32_t error = storeSdkString(kVacantImagePathValue, fullPath); error != 0) {
        return finish(error);
    }
    std::lock_guard<std::mutex> lock(writerMutex());
    if (const std::uint32_t error = openWriterLocked(); error != 0) {
        return finish(error);
    }
    VacantMutexHold hold = takeVacantMutex();
    if (!hold.mutex) {
        return finish(hold.error);
    }
    CameraSections& sections = CameraSections::writerSide();
    const CameraSharedMemory memory = *sections.memory();
    memory.writeVacantImage(image.bytes.data(), image.width, image.height);
    // Raised only after the picture is written, so a reader that sees the new sequence finds the
    // new picture already in place.
    memory.increment(Field::FrameSequence);
    memory.exchange(Field::HasPayload, 1);
    hold.mutex->unlock();
    if (platform::NamedEvent* event = sections.event(); event != nullptr) {
        event->set();
    }
    return finish(0);
}

bool ensureVacantImage(const CameraSharedMemory& memory) {
    // An odd sequence means a write is in progress. Returning false here neither waits nor uses up
    // the single fallback attempt.
    if ((memory.load(Field::VacantSeqLock) & 1) != 0) {
        return false;
    }
    if (memory.load(Field::VacantValid) != 0) {
        return true;
    }
    std::unique_lock<std::shared_mutex> lock(fallbackLock());
    // Read again under the lock, because another thread may have finished the load while this one
    // waited.
    const std::int32_t seq = memory.load(Field::VacantSeqLock);
    const bool valid = memory.load(Field::VacantValid) != 0;
    if ((seq & 1) == 0 && !valid && !fallbackTried) {
        // Set before loading, so a missing path or unreadable file is not tried again for every
        // sample.
        fallbackTried = true;
        return loadVacantImageFromRegistry(memory);
    }
    return valid;
}

void resetVacantFallbackForTests() {
    std::unique_lock<std::shared_mutex> lock(fallbackLock());
    fallbackTried = false;
}

}  // namespace vcam
