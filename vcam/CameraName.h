#pragma once

#include <cstdint>

// Renaming the camera as clients list it: the cleaned name is remembered
// under the library's key and written into the filter's registration keys.
//
// Threads: any thread; it takes no library lock.
namespace vcam {

std::uint32_t setFriendlyName(const char16_t* name);

}  // namespace vcam
