#pragma once

#include <cstdint>

// The calling thread's last error, for interfaces that report a result code
// both as a return value and as "the thread's last error" (the camera library
// exports and the library bindings). Each thread has its own value.
namespace platform {

void setLastError(std::uint32_t code);
std::uint32_t lastError();

}  // namespace platform
