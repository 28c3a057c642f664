/*
 * Hands out zero-filled blocks from the C heap, each behind a header that records its size and
 * tag, and keeps live counts per tag. allocatePool() returns the address just after the header,
 * and freePool() steps back to it, checks it and takes the block out of the counts. One mutex
 * guards the counts and the failure injection, but not the heap calls. Broken rules go to a
 * replaceable handler.
 */
#include "platform/portdriver/PoolAllocator.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/portdriver/Irql.h"

namespace platform::portdriver {

namespace {

// Marks a header as belonging to a live block; freePool() accepts no other value.
constexpr std::uint64_t kLiveMagic = 0x4C4F4F5044525650ull;   // block is live
constexpr std::uint64_t kFreedMagic = 0x4445455246445250ull;  // block was freed

// Precedes every block; keeps the caller's data 16-byte aligned.
struct alignas(16) BlockHeader {
    std::uint64_t magic;
    std::uint64_t size;
    std::uint32_t tag;
    std::uint32_t type;
    std::uint64_t reserved;
};
// The size must stay a multiple of 16, because the caller's data starts right behind the header
// and takes its alignment from it.
static_assert(sizeof(BlockHeader) == 32);

struct PoolState {
    std::mutex mutex;  // guards usage, injectTag, injectCount
    std::map<std::uint32_t, PoolUsage> usage;
    std::uint32_t injectTag = 0;
    int injectCount = 0;
};

// Never deleted, so blocks can still be freed by destructors that run while the process exits.
PoolState& state() {
    static PoolState* pool = new PoolState();  // lives until the process ends
    return *pool;
}

std::atomic<PoolViolationHandler> violationHandler{nullptr};

// An installed handler may return, so callers must leave at once after reporting and not go on
// with the bad block.
void reportViolation(const char* message) {
    if (PoolViolationHandler handler = violationHandler.load(); handler != nullptr) {
        handler(message);
        return;
    }
    std::fprintf(stderr, "pool rule broken: %s\n", message);
    std::abort();
}

}  // namespace

// The lowest byte comes first, matching poolTag(): 0x75417953 gives "SyAu". Bytes outside
// printable ASCII become '?', so the text has four characters for any tag.
std::string poolTagText(std::uint32_t tag) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        text[static_cast<std::size_t>(i)] = (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

// Compares whole words, not single bits: 0x180 matches neither case and gives NonPagedNx.
PoolType poolTypeFromFlags(std::uint32_t flags) {
    if (flags == 0x100) {
        return PoolType::Paged;
    }
    if (flags == 0x80) {
        return PoolType::NonPaged;
    }
    return PoolType::NonPagedNx;
}

void* allocatePool(PoolType type, std::size_t size, std::uint32_t tag) {
    assertIrqlAtMost(type == PoolType::Paged ? Irql::Apc : Irql::Dispatch, "allocatePool");
    PoolState& pool = state();
    {
        std::lock_guard lock(pool.mutex);
        // Allocations with another tag do not use up the count, so a test can fail one driver path
        // and leave the rest alone.
        if (pool.injectCount > 0 && (pool.injectTag == 0 || pool.injectTag == tag)) {
            --pool.injectCount;
            return nullptr;
        }
    }
    // The limit of 2^40 bytes also keeps the sum with the header size below from wrapping to a
    // small number.
    if (size > (std::size_t{1} << 40)) {
        return nullptr;
    }
    // Size 0 still yields a block of its own, with just the header behind it, and it must be freed
    // like the others.
    void* raw = std::calloc(1, sizeof(BlockHeader) + size);
    if (raw == nullptr) {
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(raw);
    header->magic = kLiveMagic;
    header->size = size;
    header->tag = tag;
    header->type = static_cast<std::uint32_t>(type);
    {
        std::lock_guard lock(pool.mutex);
        PoolUsage& usage = pool.usage[tag];
        usage.blocks += 1;
        usage.bytes += size;
    }
    return header + 1;
}

void freePool(void* block, std::uint32_t tag) {
    assertIrqlAtMost(Irql::Dispatch, "freePool");
    // Unlike std::free, a null pointer counts as a broken rule here.
    if (block == nullptr) {
        reportViolation("free of a null block");
        return;
    }
    auto* header = static_cast<BlockHeader*>(block) - 1;
    if (header->magic != kLiveMagic) {
        reportViolation(header->magic == kFreedMagic ? "block freed twice"
                                                     : "free of a block not from the pool");
        return;
    }
    // On a mismatch the block stays allocated and counted under its own tag, so it still shows up
    // as a leak.
    if (header->tag != tag) {
        char message[96];
        std::snprintf(message, sizeof message, "block of tag '%s' freed with tag '%s'",
                      poolTagText(header->tag).c_str(), poolTagText(tag).c_str());
        reportViolation(message);
        return;
    }
    PoolState& pool = state();
    {
        std::lock_guard lock(pool.mutex);
        PoolUsage& usage = pool.usage[tag];
        usage.blocks -= 1;
        usage.bytes -= header->size;
        // Tags without live blocks are removed, so an empty map means that nothing is left.
        if (usage.blocks == 0) {
            pool.usage.erase(tag);
        }
    }
    header->magic = kFreedMagic;
    std::free(header);
}

std::map<std::uint32_t, PoolUsage> poolUsageByTag() {
    PoolState& pool = state();
    std::lock_guard lock(pool.mutex);
    return pool.usage;
}

PoolUsage poolUsage(std::uint32_t tag) {
    PoolState& pool = state();
    std::lock_guard lock(pool.mutex);
    // Uses find() because operator[] would add an empty entry for a tag that was only asked about.
    auto it = pool.usage.find(tag);
    return it == pool.usage.end() ? PoolUsage{} : it->second;
}

PoolUsage poolUsageTotal() {
    PoolState& pool = state();
    std::lock_guard lock(pool.mutex);
    PoolUsage total;
    for (const auto& [tag, usage] : pool.usage) {
        total.blocks += usage.blocks;
        total.bytes += usage.bytes;
    }
    return total;
}

// There is one injection slot: a new call replaces the earlier tag and count, and count 0 cancels
// it.
void injectPoolFailures(std::uint32_t tag, int count) {
    PoolState& pool = state();
    std::lock_guard lock(pool.mutex);
    pool.injectTag = tag;
    pool.injectCount = count;
}

void setPoolViolationHandler(PoolViolationHandler handler) {
    violationHandler.store(handler);
}

}  // namespace platform::portdriver
