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
// of a shared, loaded machine (throughput moved by some 20% between runs):
// slice threads never held a picture back; for H.264 they were on a par
// with one thread when a picture is one slice and ahead (up to 1.35x) when
// the phone's encoder cuts it into four; for H.265 they cost more CPU a
// frame (1.27-1.39x) and ran slower (0.65-0.89x) there, as its wavefront
// rows wait on each other, so H.265 decodes on one thread. Frame threads
// held one picture (2 threads) or two (automatic) back: 16.7 or 33.4 ms.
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
