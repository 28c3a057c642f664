/*
 * Chooses thread count and kind from the codec ID in one function; the context setup, the log text
 * and the ffmpeg option string all derive from it, so the three agree.
 */
#include "media/decoder/DecoderThreads.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace media {

DecoderThreadSetting decoderThreadsFor(int codecId) {
    if (codecId == AV_CODEC_ID_H264) {
        return {0, true};
    }
    // Every codec other than H.264 lands here, not just H.265.
    return {1, true};
}

void applyDecoderThreads(AVCodecContext* context) {
    if (context == nullptr) {
        return;
    }
    const DecoderThreadSetting setting = decoderThreadsFor(context->codec_id);
    context->thread_count = setting.count;
    context->thread_type = setting.sliceThreads ? FF_THREAD_SLICE : FF_THREAD_FRAME;
}

std::string decoderThreadSettingText(int codecId) {
    const DecoderThreadSetting setting = decoderThreadsFor(codecId);
    // With one thread the kind has no meaning, so it is left out here;
    // ffmpegDecoderThreadOptions() still spells it out, giving "-thread_type slice -threads 1".
    if (setting.count == 1) {
        return "1 thread";
    }
    const std::string kind = setting.sliceThreads ? "slice" : "frame";
    return setting.count == 0 ? kind + " threads, automatic count"
                              : std::to_string(setting.count) + " " + kind + " threads";
}

std::string ffmpegDecoderThreadOptions(int codecId) {
    const DecoderThreadSetting setting = decoderThreadsFor(codecId);
    return std::string("-flags low_delay -thread_type ") +
           (setting.sliceThreads ? "slice" : "frame") + " -threads " +
           std::to_string(setting.count);
}

}  // namespace media
