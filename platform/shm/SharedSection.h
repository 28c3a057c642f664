#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// A named section of memory shared between processes (POSIX shared memory).
//
// Lifecycle: the first process to open a name creates the section (zero
// filled, then handed to the optional initializer while no other process can
// open it); later processes open the same bytes. The section lives while any
// process has it open: every user holds a shared lock on a companion lock
// file, and the last one to close removes the section. A section left behind
// by processes that all crashed is found stale by the next opener (nobody
// holds the companion lock) and created afresh. As a Windows named object
// goes with the last handle when its process ends, a process that ends
// (exit, or a return from main) while it still has sections open removes
// the names it is the last user of; their mappings stay until the process
// is gone, so threads still running at the end lose nothing.
//
// Objects are private to the user (mode 0600) unless the creator asks for a
// wider access mode. Names follow mapIpcName().
//
// Threads: a SharedSection object may be used from any thread; the bytes it
// maps are synchronised by the protocol of whoever shares them.
namespace platform {

class SharedSection {
public:
    // Called once by the creating process, before any other process can open
    // the section; the memory is already zero filled.
    using Initializer = std::function<void(void* data, std::size_t size)>;

    struct OpenResult {
        std::unique_ptr<SharedSection> section;  // null on failure
        std::uint32_t error = 0;                 // Windows-style code on failure
    };

    // Opens the section, creating it when it does not exist. An existing
    // section smaller than `size` is refused (kInvalidParameter).
    static OpenResult createOrOpen(std::string_view name, std::size_t size,
                                   const Initializer& initialize = {});
    // The same, giving a section that this call creates (and its lock files)
    // the permission bits `accessMode` instead of 0600: only read and write
    // bits count, and the owner always keeps both. An existing section keeps
    // the mode it was created with.
    static OpenResult createOrOpen(std::string_view name, std::size_t size,
                                   const Initializer& initialize, std::uint32_t accessMode);
    // Opens an existing section only (kFileNotFound when there is none).
    static OpenResult openExisting(std::string_view name, std::size_t size);
    // Opens an existing section only and maps all of it, at the size it has
    // now (kFileNotFound when there is none). For readers that learn the
    // size from the section itself.
    static OpenResult openExistingWhole(std::string_view name);

    // Test seam: the next `count` open calls in this process fail with `error`.
    static void injectOpenFailures(std::uint32_t error, int count);

    ~SharedSection();
    SharedSection(const SharedSection&) = delete;
    SharedSection& operator=(const SharedSection&) = delete;

    void* data() const { return data_; }
    std::size_t size() const { return size_; }
    // True when this open created the section (the Windows "not already
    // existing" case).
    bool created() const { return created_; }
    const std::string& mappedName() const { return mappedName_; }

    // True when a section of this name exists now (for tests and diagnostics).
    static bool exists(std::string_view name);

private:
    friend struct SharedSectionExit;
    SharedSection() = default;
    static OpenResult open(std::string_view name, std::size_t size, bool mayCreate,
                           const Initializer& initialize, bool wholeSection = false,
                           std::uint32_t accessMode = 0600);

    void* data_ = nullptr;
    std::size_t size_ = 0;
    bool created_ = false;
    int usersLockFd_ = -1;
    std::string mappedName_;
    int openerPid_ = 0;  // a forked child that exits leaves the names alone
};

}  // namespace platform
