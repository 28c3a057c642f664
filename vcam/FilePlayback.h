#pragma once

#include <cstdint>

// Playing a file straight into the camera on the calling thread: the video
// stream decoded, scaled to the file's size (which becomes the camera's
// output size) and published paced by its timestamps; with sound, the
// audio stream resampled to 48 kHz stereo and played on the default audio
// output. Both calls block until the file ends or the first error.
//
// Threads: the calling thread; the writer mutex is taken only around each
// export they call.
namespace vcam {

std::uint32_t getMultiMediaToCamera(const char16_t* path);
std::uint32_t getImageToCamera(const char16_t* path);

}  // namespace vcam
