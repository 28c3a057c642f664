/*
 * Opens an existing named event by its kernel name and passes set, clear and query on to it;
 * open() never creates an event, and a name that cannot be mapped ends in the same status as an
 * event that cannot be opened.
 */
#include "platform/portdriver/KernelNamedEvent.h"

#include "platform/portdriver/Irql.h"
#include "platform/portdriver/KernelSection.h"
#include "platform/sync/NamedEvent.h"

namespace platform::portdriver {

KernelNamedEvent::OpenResult KernelNamedEvent::open(std::string_view kernelName) {
    assertIrqlAtMost(Irql::Passive, "KernelNamedEvent::open");
    const std::string name = KernelSection::userModeName(kernelName);
    if (name.empty()) {
        return {nullptr, kStatusObjectNameNotFound};
    }
    auto opened = NamedEvent::openExisting(name);
    if (opened.event == nullptr) {
        return {nullptr, kStatusObjectNameNotFound};
    }
    // The constructor is private, so std::make_unique cannot reach it.
    return {std::unique_ptr<KernelNamedEvent>(new KernelNamedEvent(std::move(opened.event))),
            kStatusSuccess};
}

KernelNamedEvent::KernelNamedEvent(std::unique_ptr<NamedEvent> event) : event_(std::move(event)) {
}

// Defined here, where NamedEvent is a complete type, because unique_ptr needs that to delete it.
KernelNamedEvent::~KernelNamedEvent() = default;

void KernelNamedEvent::set() {
    assertIrqlAtMost(Irql::Dispatch, "KernelNamedEvent::set");
    event_->set();
}

void KernelNamedEvent::clear() {
    assertIrqlAtMost(Irql::Dispatch, "KernelNamedEvent::clear");
    event_->reset();
}

bool KernelNamedEvent::isSet() const {
    return event_->isSet();
}

}  // namespace platform::portdriver
