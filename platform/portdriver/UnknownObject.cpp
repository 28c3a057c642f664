/*
 * Counts references to pool objects; the last release destroys the object and returns its block.
 */
#include "platform/portdriver/UnknownObject.h"

namespace platform::portdriver {

std::uint32_t UnknownObject::nonDelegatingAddRef() {
    return static_cast<std::uint32_t>(references_.fetch_add(1) + 1);
}

std::uint32_t UnknownObject::nonDelegatingRelease() {
    const std::int32_t left = references_.fetch_sub(1) - 1;
    if (left != 0) {
        return static_cast<std::uint32_t>(left);
    }
    references_.store(1);
    // Block and tag are copied out first, because the members may not be read after the destructor
    // has run.
    void* block = poolBlock_;
    const std::uint32_t tag = poolTag_;
    this->~UnknownObject();
    if (block != nullptr) {
        freePool(block, tag);
    }
    return 0;
}

}  // namespace platform::portdriver
