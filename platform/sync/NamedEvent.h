#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/shm/SharedSection.h"
#include "platform/sync/WaitResult.h"

// A named event shared between processes, manual-reset or auto-reset:
// set() wakes every waiter of a manual event and leaves it set until reset();
// an auto-reset event releases exactly one waiter and clears itself.
// Processes of either bitness share it.
//
// Lifecycle: like SharedSection (first opener creates it with the given reset
// mode and initial state; it lives while any process holds it).
// Threads: every method may be called from any thread of any process.
namespace platform {

class NamedEvent {
public:
    struct OpenResult {
        std::unique_ptr<NamedEvent> event;
        std::uint32_t error = 0;
        bool created = false;
    };

    // `accessMode`: permission bits when this call creates the event (see
    // SharedSection::createOrOpen).
    static OpenResult createOrOpen(std::string_view name, bool manualReset, bool initiallySet,
                                   std::uint32_t accessMode = 0600);
    static OpenResult openExisting(std::string_view name);

    bool set();
    bool reset();
    // Waits until the event is set; timeoutMs may be kWaitInfinite.
    WaitResult wait(int timeoutMs);
    bool isSet() const;

private:
    explicit NamedEvent(std::unique_ptr<SharedSection> section);
    std::unique_ptr<SharedSection> section_;
};

}  // namespace platform
