#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

#include "media/audio/AudioRegulator.h"
#include "media/audio/SpeakerLevels.h"
#include "media/pcmhub/SourcePcmHub.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// Decodes and plays the sound of a cable or Android cast.
//
// Data path: payload -> FFmpeg decoder (AAC at 44.1 kHz, or 16-bit PCM at
// 48 kHz for the iPhone cable) -> AudioRegulator -> SDL playback device; in
// parallel every decoded frame is converted to 48 kHz stereo S16 and written
// in 20 ms blocks into the PCM hub under this decoder's session, from where
// the virtual microphone bridge and the live-stream audio take it.
//
// Threads: open(), the decode calls, close() and the destructor run on the
// owner's (receiver's) thread, never two at once. The SDL audio thread runs
// the playback callback, which touches only the regulator and immutable
// fields; close() closes the device before releasing the regulator.
namespace media {

class CastAudioDecoder {
public:
    // `CastSourceKind` values the decoder is opened for.
    static constexpr int kTypeAndroidWifi = 0;
    static constexpr int kTypeAndroidCable = 1;
    static constexpr int kTypeAppleCable = 3;
    static constexpr int kTypeLocalMedia = 4;
    // Largest payload accepted; larger ones are dropped with a log line.
    static constexpr int kMaxPayloadBytes = 576000;
    // Least regulator target of the Android configurations (AAC packets of
    // 1024 frames at 44.1 kHz). The regulator stretches in proportion to how
    // far the fill is below the target: a phone whose clock runs 0.5 % slow
    // needs 882 frames of correction (0.5 % of four seconds), and the ring
    // must still hold a packet and a device period above that. 60 ms (2646
    // frames) holds all three; the 20 ms those casts ask for holds none, and
    // the sound of a slow phone had gaps.
    static constexpr std::int64_t kMinAndroidTargetUs = 60000;
    static constexpr std::chrono::milliseconds kDeviceRetryInterval{2000};

    explicit CastAudioDecoder(SpeakerLevels& levels = processSpeakerLevels(),
                              SourcePcmHub& hub = SourcePcmHub::instance());
    ~CastAudioDecoder();
    CastAudioDecoder(const CastAudioDecoder&) = delete;
    CastAudioDecoder& operator=(const CastAudioDecoder&) = delete;

    // Opens the decoder, the regulator (target fill `targetLatencyUs`, at
    // least kMinAndroidTargetUs for the Android types), the
    // default SDL playback device (buffer `deviceBufferUs`) and, when feeding
    // the hub, a hub session. Type 3 decodes 48 kHz stereo S16 PCM, any other
    // type AAC at 44.1 kHz. Logs and returns false on failure (fully closed).
    // A playback device that cannot be opened is no failure: the sound goes
    // on to the hub, and the device is tried again every
    // kDeviceRetryInterval while packets are decoded (a speaker plugged in
    // later plays; it marks the output available). A device opened while no
    // output is available stays paused until one is
    // (SpeakerLevels::outputAvailable).
    bool open(std::int64_t targetLatencyUs, std::int64_t deviceBufferUs, int type);

    // Decodes one payload stamped `ptsUs` (microseconds, or INT64_MIN). False
    // when not open, the payload is empty or too large, or the packet cannot
    // be allocated; true otherwise, also when the decoder rejects it.
    bool decodePacket(const std::uint8_t* data, int size, std::int64_t ptsUs);

    // Two-step form for owners that prepare the payload first: copies it into
    // the decoder's own padded staging buffer. False when not open or the
    // payload is empty or too large.
    bool stagePendingPacket(const std::uint8_t* data, int size, std::int64_t ptsUs);
    // Decodes the staged payload (nothing without one).
    void decodePendingPacket();

    // Sends `data` through the codec once and throws its output away (no
    // playback, no hub), then clears warmUpPending. The iPhone cable session
    // primes the PCM decoder this way before its first payload. False when
    // not open or `data` is empty.
    bool primeAndDiscard(const std::uint8_t* data, int size);
    std::uint64_t primingPackets() const { return primingPackets_; }

    void setFeedsHub(bool feeds) { feedsHub_ = feeds; }
    bool feedsHub() const { return feedsHub_; }
    // The iPhone cable session sends one silent packet first while this is
    // set; open() leaves it set, close() sets it again.
    bool warmUpPending() const { return warmUpPending_; }
    void clearWarmUpPending() { warmUpPending_ = false; }

    int type() const { return type_; }
    bool isOpen() const { return codecContext_ != nullptr; }
    std::uint64_t hubSession() const { return hubSession_; }
    std::uint32_t audioDevice() const { return audioDevice_; }
    const AudioRegulator& regulator() const { return regulator_; }
    // Diagnostics of the decode path (owner thread).
    std::uint64_t rejectedPackets() const { return rejectedPackets_; }
    std::uint64_t hubBlocksWritten() const { return hubBlocksWritten_; }

    // Collects 48 kHz (or any rate) interleaved samples into 20 ms hub blocks
    // stamped from `timeUs` (INT64_MIN: no time). Owner thread.
    void pushToPcmHub(const std::int16_t* samples, std::uint32_t frames, int rate, int channels,
                      std::int64_t timeUs);

    // The playback callback SDL runs on its audio thread (registered by
    // open()): whole frames from the regulator, silence otherwise.
    static void audioCallback(void* userData, std::uint8_t* stream, int length);

private:
    bool openOutput();
    bool openDevice();
    void updatePlayback();
    void retrySpeaker();
    void close();
    void decodeStep();
    void pushFrameToHub(const AVFrame* frame);
    void applyHubLevel(std::int16_t* samples, std::size_t count, int percent);
    void discardHubBlock();
    enum class RejectKind { Packet, Frame, Oversized };
    void noteRejected(RejectKind kind, int code);

    SpeakerLevels& levels_;
    SourcePcmHub& hub_;

    // Owner thread; immutable while the device is open:
    int type_ = -1;
    const AVCodec* codec_ = nullptr;
    AVCodecContext* codecContext_ = nullptr;
    std::int64_t targetLatencyUs_ = 0;
    std::int64_t deviceBufferUs_ = 0;
    std::uint32_t audioDevice_ = 0;
    // Owner thread: the device's request, whether it was unpaused, and when
    // a missing device is tried again.
    int deviceFrames_ = 0;
    int deviceChannels_ = 0;
    bool devicePlaying_ = false;
    std::chrono::steady_clock::time_point nextDeviceAttempt_{};
    AudioRegulator regulator_;
    bool warmUpPending_ = true;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int outputSampleFormat_ = 1;  // AV_SAMPLE_FMT_S16
    bool feedsHub_ = false;
    std::uint64_t hubSession_ = 0;

    // Owner thread: padded copy of the staged payload.
    std::vector<std::uint8_t> pendingStage_;
    bool pendingStaged_ = false;

    // Owner thread: hub block accumulator.
    std::vector<std::int16_t> blockSamples_;
    std::uint32_t blockFrames_ = 0;
    int blockRate_ = 0;
    int blockChannels_ = 0;
    std::int64_t blockStartUs_ = std::numeric_limits<std::int64_t>::min();

    // Owner thread: hub converter state.
    SwrContext* hubConverter_ = nullptr;
    AVChannelLayout hubInputLayout_{};
    int hubInputRate_ = 0;
    int hubInputChannels_ = 0;
    int hubInputFormat_ = -1;
    std::vector<std::int16_t> hubBuffer_;
    // Owner thread: the hub samples scaled to the speaker level, indexed by
    // the sample's 16 bits, for the level `levelTablePercent_` (-1: none).
    std::vector<std::int16_t> levelTable_;
    int levelTablePercent_ = -1;

    std::uint64_t primingPackets_ = 0;
    std::uint64_t rejectedPackets_ = 0;
    std::uint64_t rejectCounts_[3] = {};
    std::uint64_t hubBlocksWritten_ = 0;
};

}  // namespace media
