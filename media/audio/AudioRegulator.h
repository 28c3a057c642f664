#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "media/audio/AudioRing.h"
#include "media/audio/SpeakerLevels.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

struct AVCodecContext;
struct AVFrame;
struct SwrContext;

// Keeps a cast's playback buffer near its target fill.
//
// The decoder thread feeds decoded frames; they are converted to interleaved
// samples of the output format and stored in an AudioRing. The playback
// callback pulls whole frames. Playback is held back (silence) until the ring
// first reaches the target; underruns are padded with silence; a ring grown
// too far past the target loses its oldest frames; once playing, one
// compensation decision per second of audio lets the resampler stretch or
// shrink the signal by at most 2 % to steer the average fill (taken in the
// middle of each feed's interval) back to the target. Speaker volume and
// mute are applied to what is played. Sample rate and output channel layout
// never change.
//
// Threads: init(), feed() and close() on the decoder thread; fill() on the
// audio callback thread. init()/close() must not run while fill() can (the
// decoder closes its device first). The diagnostics may be read from any
// thread.
namespace media {

class AudioRegulator {
public:
    explicit AudioRegulator(const SpeakerLevels& levels = processSpeakerLevels());
    ~AudioRegulator();
    AudioRegulator(const AudioRegulator&) = delete;
    AudioRegulator& operator=(const AudioRegulator&) = delete;

    // `codec` gives the input (and output) rate and channel layout, and the
    // input sample format. `frameBytes` is channels x bytes of
    // `outputFormat`. Logs and returns false on any failure (closed after).
    bool init(std::uint64_t frameBytes, const AVCodecContext* codec, int targetFrames,
              int outputFormat);
    // One decoded frame. False when not initialised or the conversion failed
    // (the frame is dropped, the regulator stays usable).
    bool feed(const AVFrame* frame);
    // Writes exactly `frames` frames to `destination`: buffered samples,
    // silence while priming or on underrun, volume and mute applied.
    void fill(std::uint8_t* destination, std::uint32_t frames);
    void close();

    std::uint64_t frameBytes() const { return frameBytes_; }
    int outputFormat() const { return outputFormat_; }

    // Diagnostics.
    std::uint32_t bufferedFrames() const { return ring_.fill(); }
    std::uint32_t ringCapacity() const { return ring_.capacity(); }
    bool playbackStarted() const { return playbackStarted_.load(std::memory_order_acquire); }
    // Sample delta of the compensation in force (0: none).
    int compensationSamples() const { return compensationSamples_.load(); }
    std::uint64_t droppedFramesTotal() const { return droppedTotal_.load(); }
    std::uint64_t silenceFramesTotal() const { return silenceTotal_.load(); }
    float averageFill() const { return averageValue_.load(); }

private:
    bool growScratch(std::uint32_t frames);
    bool buildResampler(const AVChannelLayout& inLayout, int inFormat, int inRate);
    void freeResampler();
    std::uint32_t storeFrames(const std::uint8_t* samples, std::uint32_t frames,
                              std::uint32_t& dropped);

    const SpeakerLevels& levels_;

    // Consumer-side lock: taken by fill() for every ring read, and by feed()
    // only to discard frames (which moves the ring's read index).
    std::mutex mutex_;
    AudioRing ring_;

    // Decoder thread only (set by init, cleared by close):
    std::uint32_t targetFrames_ = 0;
    SwrContext* resampler_ = nullptr;
    AVChannelLayout outLayout_{};
    AVChannelLayout inLayout_{};  // the input the resampler was built for
    int inFormat_ = -1;
    int inRate_ = 0;
    int outputCapacity_ = 0;
    int sampleRate_ = 0;
    std::vector<std::uint8_t> scratch_;
    float averageWindowValue_ = 0.0f;  // fillAverage.value
    int averageWindow_ = 128;
    int averageCount_ = 0;
    std::uint32_t framesSinceAdjust_ = 0;
    bool compensating_ = false;
    std::uint32_t mismatchLogs_ = 0;

    // Immutable while initialised (read by fill()):
    std::uint64_t frameBytes_ = 0;
    int outputFormat_ = 1;  // AV_SAMPLE_FMT_S16
    std::atomic<bool> initialised_{false};

    // Shared between the two threads:
    std::atomic<std::int32_t> underrunFrames_{0};
    std::atomic<bool> fedOnce_{false};          // set by feed()
    std::atomic<bool> playbackStarted_{false};  // set by fill()

    // Diagnostics.
    std::atomic<int> compensationSamples_{0};
    std::atomic<std::uint64_t> droppedTotal_{0};
    std::atomic<std::uint64_t> silenceTotal_{0};
    std::atomic<float> averageValue_{0.0f};
};

}  // namespace media
