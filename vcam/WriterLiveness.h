#pragma once

#include <cstdint>

// Whether the process that last published frames still runs. A process
// that has ended but not yet been reaped by its parent counts as ended.
namespace vcam {

bool isWriterProcessAlive(std::int32_t pid);

}  // namespace vcam
