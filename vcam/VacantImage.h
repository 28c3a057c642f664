#pragma once

#include <cstdint>

#include "vcam/CameraSharedMemory.h"

// The vacant image: the picture camera clients show when no frames arrive.
// The desktop program sets it from a BMP file (setVacantImg); a camera
// client whose shared memory holds none loads the remembered file once per
// process (ensureVacantImage).
//
// Threads: setVacantImg on any thread (it takes the writer mutex);
// ensureVacantImage on any pin's streaming thread (a process-wide lock
// guards the once-flag). Vacant writers in all processes exclude each other
// with the named vacant-image mutex.
namespace vcam {

std::uint32_t setVacantImg(const char16_t* path);

// True when the shared memory holds a valid vacant image (possibly after
// loading it from the remembered path, tried once per process).
bool ensureVacantImage(const CameraSharedMemory& memory);

// Test seam: forget that the remembered path was tried.
void resetVacantFallbackForTests();

}  // namespace vcam
