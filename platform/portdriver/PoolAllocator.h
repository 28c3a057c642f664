#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// Kernel pool in place of the executive's: zero-filled blocks, each labelled
// with a four-letter tag, freed only with the tag they were allocated with.
// Every live block is counted per tag so that a host can check, after a
// driver unloaded, that nothing is left (a leak) and a test can check that a
// code path gave back all it took.
//
// Threads: every function may be called from any thread; allocation is
// allowed up to DISPATCH for non-paged pool and only at PASSIVE for paged
// pool (checked). A free with the wrong tag, a double free or a foreign
// pointer is reported as a violation (default: abort).
namespace platform::portdriver {

enum class PoolType : std::uint8_t {
    NonPagedNx = 1,
    NonPaged = 2,
    Paged = 3,
};

// A tag from its four letters in memory order: poolTag("SyAu").
constexpr std::uint32_t poolTag(const char (&text)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}
std::string poolTagText(std::uint32_t tag);

// Pool-flag words of the allocation calls: 0x100 paged, 0x80 non-paged,
// anything else non-paged no-execute.
PoolType poolTypeFromFlags(std::uint32_t flags);

// Zero-filled block of `size` bytes, or nullptr when out of memory (or when
// a failure was injected for this tag).
void* allocatePool(PoolType type, std::size_t size, std::uint32_t tag);
// Frees a block; `tag` must be the allocation's tag.
void freePool(void* block, std::uint32_t tag);

struct PoolUsage {
    std::size_t blocks = 0;
    std::size_t bytes = 0;
};
// Live blocks per tag.
std::map<std::uint32_t, PoolUsage> poolUsageByTag();
PoolUsage poolUsage(std::uint32_t tag);
PoolUsage poolUsageTotal();

// Test seams. The next `count` allocations with `tag` (0: any tag) fail.
void injectPoolFailures(std::uint32_t tag, int count);
// Replaces the handler of tag mismatches and bad frees (nullptr: abort).
using PoolViolationHandler = void (*)(const char* message);
void setPoolViolationHandler(PoolViolationHandler handler);

}  // namespace platform::portdriver
