#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/portdriver/NtStatus.h"

namespace platform {
class SharedSection;
}

// A named section opened from kernel mode (ZwOpenSection, reference, map in
// system space), on the platform's shared sections. The view covers the
// whole section and stays valid while the object lives; destroying it
// unmaps the view and drops the reference.
//
// Kernel object names map onto the names that user-mode creators use:
//   "\BaseNamedObjects\X" and "\BaseNamedObjects\Global\X" -> "Global\X";
//   "\Sessions\<n>\BaseNamedObjects\X" -> "Local\X" when n is the session
//   of this host (kernelSessionId(), default 1), else a per-session name
//   "Session<n>\X" that only a creator of that session uses.
// The result goes through platform::mapIpcName (OZRA_IPC_NAMESPACE applies).
//
// Threads: PASSIVE level only (checked).
namespace platform::portdriver {

class KernelSection {
public:
    struct OpenResult {
        std::unique_ptr<KernelSection> section;
        NtStatus status = kStatusObjectNameNotFound;
    };
    static OpenResult open(std::string_view kernelName);

    // The user-mode creator name that `kernelName` denotes ("" when the name
    // is not a section name this host knows).
    static std::string userModeName(std::string_view kernelName);
    static void setKernelSessionId(unsigned session);
    static unsigned kernelSessionId();

    ~KernelSection();
    KernelSection(const KernelSection&) = delete;
    KernelSection& operator=(const KernelSection&) = delete;

    void* view() const;
    std::size_t viewSize() const;

private:
    explicit KernelSection(std::unique_ptr<SharedSection> section);
    std::unique_ptr<SharedSection> section_;
};

// A memory descriptor list that locks a range of a mapped view for access at
// DISPATCH level (IoAllocateMdl + MmProbeAndLockPages +
// MmMapLockedPagesSpecifyCache). Locking checks that the range lies inside
// a view this host mapped and pins it in memory where the process may.
class LockedPages {
public:
    static std::unique_ptr<LockedPages> lock(void* address, std::size_t length,
                                             const void* viewStart, std::size_t viewSize);
    ~LockedPages();
    LockedPages(const LockedPages&) = delete;
    LockedPages& operator=(const LockedPages&) = delete;

    void* systemAddress() const { return address_; }
    std::size_t length() const { return length_; }

    // Test seam: the next `count` lock attempts fail (as a probe exception).
    static void injectLockFailures(int count);

private:
    LockedPages(void* address, std::size_t length, bool pinned)
        : address_(address), length_(length), pinned_(pinned) {}
    void* address_;
    std::size_t length_;
    bool pinned_;
};

}  // namespace platform::portdriver
