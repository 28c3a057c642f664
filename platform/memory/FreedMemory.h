#pragma once

#include <cstddef>

// Memory the C allocator keeps after it was freed.
//
// The allocator serves threads from several arenas and keeps what they free
// for later use instead of giving it back to the system. A program whose
// work comes in sessions, each with its own threads (decoders, players),
// then grows by what one session left in arenas that the next does not
// reuse. Fewer arenas and a trim after each session keep it flat.
//
// Threads: any. limitAllocatorArenas() only has its full effect before the
// program starts its second thread.
namespace platform {

// Caps the number of arenas at `count` (at least 1).
void limitAllocatorArenas(int count);

// Gives the free memory of every arena back to the system. Returns true
// when some was given back.
bool returnFreedMemory();

// The process's resident memory in bytes, 0 when it cannot be read.
std::size_t residentMemoryBytes();

}  // namespace platform
