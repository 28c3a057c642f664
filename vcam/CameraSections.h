#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/shm/SharedSection.h"
#include "platform/sync/NamedEvent.h"
#include "vcam/CameraSharedMemory.h"

// The process's own handles on the camera shared memory and the new-frame
// event, one set for the writer side (the exports the desktop program
// calls) and one for the reader side (the filter in a camera client).
// Whoever comes first creates the section and writes the defaults before
// any other process can open it.
//
// Threads: the writer side is used under the library's writer mutex; the
// reader side guards its own open with an internal lock. Once open, the
// view and the event stay until the process ends (reader) or the library
// is unloaded (writer).
namespace vcam {

class CameraSections {
public:
    static CameraSections& writerSide();
    static CameraSections& readerSide();

    // Writer open: section, view and event; creator defaults or repair.
    // 0 or the failing step's code (kOpenFailed when the layer gave none).
    std::uint32_t openWriter();
    // Reader open: section and view (once per process); adds this process
    // to readerCount the first time. False without shared memory.
    bool openReader();
    // Reader event: opened or created once per process.
    platform::NamedEvent* readerEvent();

    // Null until opened.
    std::optional<CameraSharedMemory> memory();
    platform::NamedEvent* event();
    // Drops the writer's handles (library unload).
    void close();

private:
    CameraSections() = default;

    std::mutex mutex_;
    // Guarded by mutex_ while opening; stable once set.
    std::unique_ptr<platform::SharedSection> section_;
    std::unique_ptr<platform::NamedEvent> event_;
};

}  // namespace vcam
