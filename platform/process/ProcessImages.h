#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

// The comparison form of an executable path: absolute, with "." and ".."
// and symbolic links resolved when the file exists, lexically cleaned
// otherwise. Linux paths are case-sensitive, so no case folding.
std::string canonicalImagePath(const std::string& path);

// The ids of the processes of this user (same real uid) other than the
// calling process whose executable image is `executablePath`, in ascending
// id order. Processes of other users are never listed.
std::vector<pid_t> listSameImageProcesses(const std::string& executablePath);

}  // namespace platform
