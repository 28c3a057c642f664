#pragma once

#include <cstddef>
#include <cstdint>

// The sound output of file playback: 48 kHz, 16-bit, stereo PCM queued to
// the default audio device (SDL2), with at most about half a second queued.
//
// Threads: one owner thread (the playback call).
namespace vcam {

class WaveOutQueue {
public:
    // `stallMs`: how long the queue may stay full without shrinking before
    // the device counts as stalled (a lost or stopped device would
    // otherwise block playback for good).
    explicit WaveOutQueue(int stallMs = kDefaultStallMs) : stallMs_(stallMs) {}
    ~WaveOutQueue();
    WaveOutQueue(const WaveOutQueue&) = delete;
    WaveOutQueue& operator=(const WaveOutQueue&) = delete;

    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr std::size_t kBytesPerSecond = 192000;
    static constexpr std::size_t kMaxQueuedBytes = kBytesPerSecond / 2;
    static constexpr int kDefaultStallMs = 2000;

    // False when no audio device could be opened.
    bool open();
    bool isOpen() const { return device_ != 0; }
    // 0; kInvalidHandle (6) without a device; kInvalidParameter (87) for no
    // bytes; kWriteFault (29) when the device refuses them or has stalled.
    // Blocks in 1 ms steps while more than kMaxQueuedBytes are queued.
    std::uint32_t queue(const std::uint8_t* bytes, std::size_t length);
    std::size_t queuedBytes() const;
    // Waits (5 ms steps) until everything queued has played; a stalled
    // device has what is left dropped. False when it stalled.
    bool drain();
    // Stops or resumes the device's consumption.
    void setPaused(bool paused);
    void close();

private:
    // Waits in `stepMs` steps while more than `limit` bytes are queued;
    // false when the queue stopped shrinking for stallMs_.
    bool waitWhileAbove(std::size_t limit, int stepMs) const;

    const int stallMs_;
    std::uint32_t device_ = 0;
    bool subsystemStarted_ = false;
};

}  // namespace vcam
