/*
 * Turns FFmpeg error codes into text for messages, with the bare number as fallback.
 */
#include "livestream/encoders/common/FfmpegErrorText.h"

extern "C" {
#include <libavutil/error.h>
}

namespace livestream {

std::string ffmpegErrorText(int code) {
    char text[64] = {};
    if (av_strerror(code, text, sizeof text) < 0) {
        return std::to_string(code);
    }
    return text;
}

}  // namespace livestream
