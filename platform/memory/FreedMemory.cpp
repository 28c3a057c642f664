/*
 * Wraps two glibc allocator controls and reads the resident size from procfs, so a caller can
 * compare it before and after a trim.
 */
#include "platform/memory/FreedMemory.h"

#include <algorithm>
#include <cstdio>

#include <malloc.h>
#include <unistd.h>

namespace platform {

void limitAllocatorArenas(int count) {
    ::mallopt(M_ARENA_MAX, std::max(count, 1));
}

bool returnFreedMemory() {
    return ::malloc_trim(0) != 0;
}

std::size_t residentMemoryBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) {
        return 0;
    }
    unsigned long size = 0;
    unsigned long resident = 0;
    const int fields = std::fscanf(file, "%lu %lu", &size, &resident);
    std::fclose(file);
    if (fields != 2) {
        return 0;
    }
    // statm counts pages, not bytes: 25600 resident pages of 4096 bytes give 104857600.
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace platform
