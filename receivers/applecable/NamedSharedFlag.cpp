/*
 * Opens a named shared section and reads or writes its first word atomically, falling back to zero
 * and no effect when there is no section.
 */
#include "receivers/applecable/NamedSharedFlag.h"

#include <atomic>

#include <QDebug>

#include "platform/shm/SharedSection.h"

namespace receivers {

NamedSharedFlag::NamedSharedFlag(const std::string& name) {
    auto opened = platform::SharedSection::createOrOpen(name, kSize);
    if (!opened.section) {
        qWarning().noquote() << "CreateFileMapping failed with error:" << opened.error;
        return;
    }
    section_ = std::move(opened.section);
}

NamedSharedFlag::~NamedSharedFlag() = default;

std::uint32_t NamedSharedFlag::read() const {
    if (!section_) {
        return 0;
    }
    // The other process can access this word at the same time, so a plain load would be a race.
    return std::atomic_ref<std::uint32_t>(*static_cast<std::uint32_t*>(section_->data())).load();
}

void NamedSharedFlag::write(std::uint32_t value) {
    if (section_) {
        std::atomic_ref<std::uint32_t>(*static_cast<std::uint32_t*>(section_->data())).store(value);
    }
}

void NamedSharedFlag::close() {
    // Must not run alongside read() or write(), which use the mapping without a lock.
    section_.reset();
}

}  // namespace receivers
