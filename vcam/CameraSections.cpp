/*
 * Opens the shared section and the new-frame event on first use and hands out views of them.
 * openWriter and openReader both go through openSection, wait until the creator's defaults are in
 * place, then do their own side's repair or setup. memory() and event() merely return what is
 * already there, so an open call has to succeed first. Both handles are shared state behind
 * mutex_.
 */
#include "vcam/CameraSections.h"

#include "vcam/CameraRegistry.h"

namespace vcam {

namespace {

constexpr std::uint32_t kOpenFailed = 110;

std::unique_ptr<platform::SharedSection> openSection(std::uint32_t* error) {
    auto opened = platform::SharedSection::createOrOpen(
        kSectionName, kSectionBytes,
        [](void* data, std::size_t) {
            // The new section is zero filled; only the defaults are written.
            CameraSharedMemory(static_cast<std::uint8_t*>(data)).writeCreatorDefaults();
        },
        sharedObjectMode());
    *error = opened.error;
    return std::move(opened.section);
}

}  // namespace

CameraSections& CameraSections::writerSide() {
    // Allocated once and not deleted, so no destructor takes the handles away from threads still
    // running at process exit.
    static CameraSections* sections = new CameraSections();
    return *sections;
}

CameraSections& CameraSections::readerSide() {
    static CameraSections* sections = new CameraSections();
    return *sections;
}

std::uint32_t CameraSections::openWriter() {
    std::lock_guard<std::mutex> lock(mutex_);
    bool firstOpen = false;
    // Handles already set are kept, so a repeated call goes straight to the wait and the repair
    // below.
    if (!section_) {
        std::uint32_t error = 0;
        section_ = openSection(&error);
        if (!section_) {
            return error != 0 ? error : kOpenFailed;
        }
        firstOpen = true;
    }
    if (!event_) {
        auto opened =
            platform::NamedEvent::createOrOpen(kNewFrameEventName, true, false, sharedObjectMode());
        if (!opened.event) {
            return opened.error != 0 ? opened.error : kOpenFailed;
        }
        event_ = std::move(opened.event);
    }
    CameraSharedMemory memory(static_cast<std::uint8_t*>(section_->data()));
    memory.waitInitialized();
    memory.repairDefaults(firstOpen);
    memory.store(CameraHeaderField::Reserved, 0);
    return 0;
}

bool CameraSections::openReader() {
    std::lock_guard<std::mutex> lock(mutex_);
    // An existing section ends the call here, so repeated opens do not raise ReaderCount again.
    if (section_) {
        return true;
    }
    std::uint32_t error = 0;
    section_ = openSection(&error);
    if (!section_) {
        return false;
    }
    CameraSharedMemory memory(static_cast<std::uint8_t*>(section_->data()));
    memory.waitInitialized();
    memory.initializeReaderSettings();
    memory.increment(CameraHeaderField::ReaderCount);
    return true;
}

platform::NamedEvent* CameraSections::readerEvent() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!event_) {
        auto opened =
            platform::NamedEvent::createOrOpen(kNewFrameEventName, true, false, sharedObjectMode());
        // On failure event_ stays null, the caller gets null, and the next call tries again.
        event_ = std::move(opened.event);
    }
    return event_.get();
}

std::optional<CameraSharedMemory> CameraSections::memory() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!section_) {
        return std::nullopt;
    }
    // The view is a bare pointer into the section, so it must not be used after close().
    return CameraSharedMemory(static_cast<std::uint8_t*>(section_->data()));
}

platform::NamedEvent* CameraSections::event() {
    std::lock_guard<std::mutex> lock(mutex_);
    return event_.get();
}

void CameraSections::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    event_.reset();
    section_.reset();
}

}  // namespace vcam
