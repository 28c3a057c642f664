#pragma once

#include <memory>
#include <string_view>

#include "platform/portdriver/NtStatus.h"

namespace platform {
class NamedEvent;
}

// A named event opened from kernel mode by its kernel object name
// ("\BaseNamedObjects\X", "\Sessions\<n>\BaseNamedObjects\X"; mapped as for
// KernelSection), on the platform's named events shared between processes.
// Threads: open at PASSIVE (checked); set and clear at DISPATCH or below.
namespace platform::portdriver {

class KernelNamedEvent {
public:
    struct OpenResult {
        std::unique_ptr<KernelNamedEvent> event;
        NtStatus status = kStatusObjectNameNotFound;
    };
    static OpenResult open(std::string_view kernelName);

    ~KernelNamedEvent();
    KernelNamedEvent(const KernelNamedEvent&) = delete;
    KernelNamedEvent& operator=(const KernelNamedEvent&) = delete;

    void set();
    void clear();
    bool isSet() const;

private:
    explicit KernelNamedEvent(std::unique_ptr<NamedEvent> event);
    std::unique_ptr<NamedEvent> event_;
};

}  // namespace platform::portdriver
