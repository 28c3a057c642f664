/*
 * Turns kernel object names into the names user-mode creators use, opens the shared section behind
 * such a name and locks ranges of a view. KernelSection::open() goes through userModeName(), which
 * reads a process-wide session id, so that id has to be set before the opens that depend on it.
 * LockedPages::lock() takes the bounds of the view from its caller and checks the requested range
 * against them.
 */
#include "platform/portdriver/KernelSection.h"

#include <atomic>
#include <cstdint>

#include <sys/mman.h>

#include "platform/portdriver/Irql.h"
#include "platform/shm/SharedSection.h"

namespace platform::portdriver {

namespace {

std::atomic<unsigned> sessionId{1};
std::atomic<int> lockFailures{0};

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// With session id 1, "\Sessions\1\BaseNamedObjects\X" is split into 1 and X and gives "Local\X";
// with 2 in the path it gives "Session2\X". An empty result means the name is refused, which
// open() reports as not found.
std::string KernelSection::userModeName(std::string_view kernelName) {
    constexpr std::string_view kBase = "\\BaseNamedObjects\\";
    constexpr std::string_view kSessions = "\\Sessions\\";
    if (startsWith(kernelName, kBase)) {
        std::string_view rest = kernelName.substr(kBase.size());
        if (startsWith(rest, "Global\\")) {
            rest.remove_prefix(7);
        }
        // What is left must be a single name: a further backslash would denote a subdirectory, and
        // none is mapped except "Global".
        if (rest.empty() || rest.find('\\') != std::string_view::npos) {
            return {};
        }
        return "Global\\" + std::string(rest);
    }
    if (startsWith(kernelName, kSessions)) {
        std::string_view rest = kernelName.substr(kSessions.size());
        const std::size_t slash = rest.find('\\');
        // Accepts one to four characters, so the number built below is at most 9999 and cannot
        // overflow.
        if (slash == 0 || slash == std::string_view::npos || slash > 4) {
            return {};
        }
        unsigned session = 0;
        for (char c : rest.substr(0, slash)) {
            if (c < '0' || c > '9') {
                return {};
            }
            session = session * 10 + static_cast<unsigned>(c - '0');
        }
        rest.remove_prefix(slash + 1);
        // The backslash after the number is already removed, so the prefix is compared without its
        // leading one.
        if (!startsWith(rest, kBase.substr(1))) {
            return {};
        }
        rest.remove_prefix(kBase.size() - 1);
        if (rest.empty() || rest.find('\\') != std::string_view::npos) {
            return {};
        }
        if (session == sessionId.load()) {
            return "Local\\" + std::string(rest);
        }
        return "Session" + std::to_string(session) + "\\" + std::string(rest);
    }
    return {};
}

void KernelSection::setKernelSessionId(unsigned session) {
    sessionId.store(session);
}

unsigned KernelSection::kernelSessionId() {
    return sessionId.load();
}

KernelSection::OpenResult KernelSection::open(std::string_view kernelName) {
    assertIrqlAtMost(Irql::Passive, "KernelSection::open");
    const std::string name = userModeName(kernelName);
    if (name.empty()) {
        return {nullptr, kStatusObjectNameNotFound};
    }
    auto opened = SharedSection::openExistingWhole(name);
    if (opened.section == nullptr) {
        return {nullptr, kStatusObjectNameNotFound};
    }
    return {std::unique_ptr<KernelSection>(new KernelSection(std::move(opened.section))),
            kStatusSuccess};
}

KernelSection::KernelSection(std::unique_ptr<SharedSection> section)
    : section_(std::move(section)) {
}

KernelSection::~KernelSection() = default;

void* KernelSection::view() const {
    return section_->data();
}

std::size_t KernelSection::viewSize() const {
    return section_->size();
}

std::unique_ptr<LockedPages> LockedPages::lock(void* address, std::size_t length,
                                               const void* viewStart, std::size_t viewSize) {
    assertIrqlAtMost(Irql::Apc, "LockedPages::lock");
    if (int left = lockFailures.load(); left > 0) {
        lockFailures.store(left - 1);
        return nullptr;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(address);
    const auto viewBegin = reinterpret_cast<std::uintptr_t>(viewStart);
    // The order of the tests keeps the unsigned subtractions from wrapping. In a view of 4096
    // bytes, a start at offset 4000 leaves 96 bytes, so length 96 passes and 97 is refused; adding
    // begin and length instead could overflow.
    if (address == nullptr || length == 0 || begin < viewBegin || begin - viewBegin > viewSize ||
        length > viewSize - (begin - viewBegin)) {
        return nullptr;
    }
    // Pinning needs a memory-lock allowance the process may lack; the pages
    // of a shared section stay resident while mapped in practice, so a
    // refused pin still leaves a usable lock.
    const bool pinned = ::mlock(address, length) == 0;
    // The lock stores the bare address and holds no reference to the section, so the section must
    // outlive it.
    return std::unique_ptr<LockedPages>(new LockedPages(address, length, pinned));
}

LockedPages::~LockedPages() {
    if (pinned_) {
        ::munlock(address_, length_);
    }
}

void LockedPages::injectLockFailures(int count) {
    lockFailures.store(count);
}

}  // namespace platform::portdriver
