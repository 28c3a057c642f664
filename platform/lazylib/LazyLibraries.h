#pragma once

// Libraries bound on first use.
//
// FFmpeg's libraries, with the hundred-odd codec and network libraries they
// need, are most of what the dynamic loader does before the program's first
// line runs, while the program needs them only once a cast, a local file or
// a stream starts. LazyLibraries.cpp defines each FFmpeg function the
// program calls (FfmpegFunctions.inc) as a small entry that jumps through a
// pointer; the first call through an entry loads its library by its soname
// (which loads the libraries it needs) and fills the pointers of all the
// library's functions, later calls cost one indirect jump. A program links the object
// library platform_lazylib and "-Wl,--as-needed" so that the libraries
// leave its needed list. SDL2, Qt Multimedia and PipeWire, which bring
// the sound system's libraries, are bound the same way (AudioFunctions.inc):
// the program's first picture needs none of them.
//
// Threads: any thread may make the first call; the others wait for the one
// load. A library or function that cannot be found ends the process with
// the loader's message on stderr, as a missing library did at start.
namespace platform::lazylib {

// Loads and binds FFmpeg's five libraries now (no-op once done).
void bindFfmpeg();

// Whether all of FFmpeg's libraries have been bound in this process.
bool ffmpegBound();

}  // namespace platform::lazylib
