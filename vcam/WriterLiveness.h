#pragma once

#include <cstdint>

#include "platform/process/Process.h"

// Whether the process that last published frames still runs. A process
// that has ended but not yet been reaped by its parent counts as ended.
namespace vcam {

bool isWriterProcessAlive(std::int32_t pid);

// The same answer for a reader that asks for every sample: it keeps its
// handle on the writer between calls, so a look at a writer it already
// holds is one system call (a handle names one process, so a recycled
// process id is never taken for the writer). A writer seen ended, or
// another process id, drops the handle.
//
// Threads: one thread at a time (a pin's streaming thread).
class WriterWatch {
public:
    bool alive(std::int32_t pid);

private:
    platform::Process writer_;
};

}  // namespace vcam
