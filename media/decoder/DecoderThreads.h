#pragma once

#include <string>

struct AVCodecContext;

// The thread setting of the session decoders, per codec. Slice threads
// split one picture across threads and give it back at once; frame threads
// decode several pictures at a time and hold each back by one picture per
// extra thread (16.7 ms at 60 fps), which a live mirror cannot afford, so
// the low-delay flag (which rules them out) stays.
//
// Chosen with bench_video_decoder_threads, 1080x1920 at 60 fps on 2 cores
// (frames per second against one thread): H.264 gains from automatic slice
// threads, 1.09x with one slice a picture and 1.24x with four, at no cost
// in latency (p50 3 ms, nothing held); H.265 is slower with slice threads
// there (0.79x: its wavefront rows wait on each other), so it decodes on
// one thread. Frame threads held one picture (2 threads) or two (automatic)
// back: 16.7 or 33.4 ms more.
//
// Threads: pure functions; applyDecoderThreads() before the context opens.
namespace media {

struct DecoderThreadSetting {
    int count = 1;  // 0: FFmpeg's automatic count (one per processor, plus one)
    bool sliceThreads = true;
};

// The setting for an AVCodecID.
DecoderThreadSetting decoderThreadsFor(int codecId);

// Sets the thread count and kind for the context's codec; the context is
// not yet opened.
void applyDecoderThreads(AVCodecContext* context);

// "slice threads, automatic count", "1 thread" (for logs and benchmarks).
std::string decoderThreadSettingText(int codecId);

// The same setting as options of the ffmpeg program, for benchmarks that
// compare against it: "-flags low_delay -thread_type slice -threads 0".
std::string ffmpegDecoderThreadOptions(int codecId);

}  // namespace media
