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
    WaveOutQueue() = default;
    ~WaveOutQueue();
    WaveOutQueue(const WaveOutQueue&) = delete;
    WaveOutQueue& operator=(const WaveOutQueue&) = delete;

    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr std::size_t kBytesPerSecond = 192000;
    static constexpr std::size_t kMaxQueuedBytes = kBytesPerSecond / 2;

    // False when no audio device could be opened.
    bool open();
    bool isOpen() const { return device_ != 0; }
    // 0; kInvalidHandle (6) without a device; kInvalidParameter (87) for no
    // bytes; kWriteFault (29) when the device refuses them. Blocks in 1 ms
    // steps while more than kMaxQueuedBytes are queued.
    std::uint32_t queue(const std::uint8_t* bytes, std::size_t length);
    std::size_t queuedBytes() const;
    // Waits (5 ms steps) until everything queued has played.
    void drain();
    void close();

private:
    std::uint32_t device_ = 0;
    bool subsystemStarted_ = false;
};

}  // namespace vcam
