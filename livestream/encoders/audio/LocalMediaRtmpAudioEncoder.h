#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "livestream/encoders/audio/LocalMediaRtmpEncodedAudioPacket.h"
#include "livestream/encoders/audio/PcmRing.h"
#include "livestream/encoders/common/EncodedPacketQueue.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// The AAC encoder of every live push: the mixed 48 kHz stereo 16-bit sound
// enters through submitPcm() into a bounded 2-second ring (the oldest sound
// is overwritten, the producer never waits); the worker takes it out one AAC
// frame (1024 frames) at a time, converts it to the codec's sample format
// and encodes AAC-LC, stereo, 48 kHz, 128 kb/s with a global header
// ("libfdk_aac" when FFmpeg has it, else FFmpeg's own "aac"). Access units
// wait in a queue of at most 300 records (the oldest go first) for the
// publisher. On stop() the buffered sound is encoded (the last partial frame
// padded with silence) and the codec flushed before everything is freed.
//
// Threads: start() and stop() on the GUI thread; submitPcm() on the audio
// capture's thread (any thread); the queries and waitForPacket() on the
// publisher's thread; owns the worker thread "push-aac". Lock order:
// controlMutex_ (start and stop only) before codecMutex_ before
// stateMutex_; pcmMutex_ is never held with codecMutex_.
namespace livestream {

class LocalMediaRtmpAudioEncoder {
public:
    using Packet = LocalMediaRtmpEncodedAudioPacket;
    static constexpr std::size_t kQueueLimit = 300;

    static LocalMediaRtmpAudioEncoder& instance();

    // True at once when already running; otherwise opens the codec, sizes
    // the ring and starts the worker (false with the reason in lastError()).
    bool start();
    void stop();

    bool isRunning() const;
    std::string lastError() const;
    std::uint64_t lastPacketSequence() const;

    // `frames` interleaved stereo 48 kHz frames; ignored for null, frames
    // <= 0, or an encoder that does not accept sound. Never waits for the
    // encoder.
    void submitPcm(const std::int16_t* samples, int frames);

    bool copyCodecParameters(AVCodecParameters* parameters) const;
    bool waitForPacket(std::uint64_t afterSequence, std::shared_ptr<Packet>* out,
                       std::int64_t timeoutMs);

    // Frames waiting in the ring (for tests and statistics).
    std::size_t bufferedFrames() const;
    // The name of the FFmpeg encoder in use ("" while none is open).
    std::string codecName() const;

    ~LocalMediaRtmpAudioEncoder();
    LocalMediaRtmpAudioEncoder(const LocalMediaRtmpAudioEncoder&) = delete;
    LocalMediaRtmpAudioEncoder& operator=(const LocalMediaRtmpAudioEncoder&) = delete;
    LocalMediaRtmpAudioEncoder(LocalMediaRtmpAudioEncoder&&) = delete;
    LocalMediaRtmpAudioEncoder& operator=(LocalMediaRtmpAudioEncoder&&) = delete;

private:
    LocalMediaRtmpAudioEncoder() = default;
    // Opens the codec, input frame and converter; false with the reason.
    bool openEncoderLocked(std::string* error);
    void resetCodecLocked();
    void run();
    bool takePcmFrame(std::vector<std::int16_t>& staging, bool* final);
    bool encodePcmFrame(const std::vector<std::int16_t>& staging);
    void enqueuePacket(const AVPacket& packet);
    void fail(int code, const char* message);
    void shutDownWith(const std::string& text);

    // Set by start() under stateMutex_, cleared by stop() and failures.
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> acceptingPcm_{false};

    std::mutex controlMutex_;  // serialises start() and stop()
    mutable std::mutex stateMutex_;
    std::condition_variable packetReady_;  // with stateMutex_
    // Guarded by stateMutex_:
    bool running_ = false;
    std::thread worker_;
    EncodedPacketQueue<Packet, TrimRule::Oldest> queue_{kQueueLimit};
    std::string lastError_;

    mutable std::mutex codecMutex_;
    // Guarded by codecMutex_:
    AVCodecContext* codec_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVFrame* inputFrame_ = nullptr;
    AVChannelLayout inputLayout_{};
    int frameSize_ = 1024;
    std::int64_t nextPts_ = 0;

    mutable std::mutex pcmMutex_;
    std::condition_variable pcmReady_;  // with pcmMutex_
    // Guarded by pcmMutex_:
    PcmRing ring_;
};

}  // namespace livestream
