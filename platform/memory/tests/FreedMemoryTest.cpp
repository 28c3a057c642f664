#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/memory/FreedMemory.h"

namespace {

// Many small blocks allocated and freed on a thread of its own leave its
// arena full of free memory behind one block still in use; the trim hands
// the free memory back. A sanitizer's allocator replaces the one trimmed
// here, so the test exists only in builds without one.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(FreedMemoryTest, TrimGivesBackWhatAFinishedThreadFreed) {
    const std::size_t before = platform::residentMemoryBytes();
    ASSERT_GT(before, 0u);
    void* survivor = nullptr;
    std::thread([&survivor] {
        std::vector<void*> blocks;
        for (int i = 0; i < 200000; ++i) {
            void* p = std::malloc(512);
            std::memset(p, 1, 512);
            blocks.push_back(p);
        }
        survivor = blocks.back();
        blocks.pop_back();
        for (void* p : blocks) {
            std::free(p);
        }
    }).join();
    const std::size_t kept = platform::residentMemoryBytes();
    EXPECT_TRUE(platform::returnFreedMemory());
    const std::size_t after = platform::residentMemoryBytes();
    std::free(survivor);
    EXPECT_LT(after, kept);
    // About 100 MB were touched and freed; less than 20 MB more than at the
    // start remain.
    EXPECT_LT(after, before + 20u * 1024u * 1024u);
}
#endif

}  // namespace
