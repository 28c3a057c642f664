#pragma once

#include <string>

// Paths of the running program and of loaded libraries (the Windows module
// file names).
namespace platform {

// Absolute path of the running executable; empty when it cannot be read.
std::string executablePath();
// Folder of the running executable, without a trailing slash.
std::string executableFolder();
// Absolute path of the shared object (or executable) that contains
// `address`; empty when no loaded object contains it.
std::string modulePathOf(const void* address);

}  // namespace platform
