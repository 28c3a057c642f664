#pragma once

#include <string>

namespace livestream {

// The text FFmpeg gives for an error code (av_strerror, 64-byte buffer), or
// the code as a signed decimal number when FFmpeg knows no text for it.
std::string ffmpegErrorText(int code);

}  // namespace livestream
