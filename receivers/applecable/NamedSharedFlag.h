#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class SharedSection;
}

// A named 8-byte flag shared with another process (the cable session's
// companion program): its value is the 32-bit little-endian word at offset
// 0, zero meaning "not set". Backed by a private shared section (mode 0600;
// the name maps through OZRA_IPC_NAMESPACE like every shared object).
//
// A flag whose section could not be opened logs why, reads as zero and
// ignores writes.
//
// Threads: read() and write() from any thread (atomic word accesses).
namespace receivers {

class NamedSharedFlag {
public:
    static constexpr std::size_t kSize = 8;

    explicit NamedSharedFlag(const std::string& name);
    ~NamedSharedFlag();
    NamedSharedFlag(const NamedSharedFlag&) = delete;
    NamedSharedFlag& operator=(const NamedSharedFlag&) = delete;

    bool valid() const { return section_ != nullptr; }
    std::uint32_t read() const;
    void write(std::uint32_t value);
    // Unmaps and closes the section (also done by the destructor).
    void close();

private:
    std::unique_ptr<platform::SharedSection> section_;
};

}  // namespace receivers
