#pragma once

// The AirPlay sound, block by block, along two roads:
// - the speaker: a lock-free queue of PCM chunks drained by an SDL audio
//   callback on the default output, opened at the sender's own format; at
//   most a quarter second waits (the oldest chunks make room);
// - the PCM hub: converted to 48000 Hz signed 16-bit stereo and cut into
//   blocks of 960 frames, under a hub session of its own, while the front
//   end keeps the hub feed on.
// Both roads apply the program's speaker volume and mute.
//
// Threads: pushFrame() on the server's audio thread; the SDL callback on
// SDL's audio thread (it shares only the queue and the queued-bytes counter
// with pushFrame; closeDevice() locks the device while it drains the queue);
// setHubFeedEnabled(), flush() and endHubSession() from the audio, request,
// worker and GUI threads, serialised by the player mutex with the hub road.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace media {
class SourcePcmHub;
struct SpeakerLevels;
}  // namespace media

struct SwrContext;

namespace airplay {

// One block of PCM as the server delivered it (copied by the front end).
struct AirplayPcmBlock {
    int32_t sampleRate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    std::vector<uint8_t> bytes;
};

class AppleWifiAudioPlayer {
public:
    static constexpr uint32_t kHubBlockFrames = 960;
    static constexpr int kHubRate = 48000;

    AppleWifiAudioPlayer(media::SpeakerLevels& levels, media::SourcePcmHub& hub);
    ~AppleWifiAudioPlayer();
    AppleWifiAudioPlayer(const AppleWifiAudioPlayer&) = delete;
    AppleWifiAudioPlayer& operator=(const AppleWifiAudioPlayer&) = delete;
    AppleWifiAudioPlayer(AppleWifiAudioPlayer&&) = delete;
    AppleWifiAudioPlayer& operator=(AppleWifiAudioPlayer&&) = delete;

    // Audio thread: the hub road first, then the speaker road.
    void pushFrame(const AirplayPcmBlock& block);
    void setHubFeedEnabled(bool on);
    // Ends the hub session and forgets the converter (takes the mutex).
    void endHubSession();
    // A partly filled hub block is discarded and the converter forgotten;
    // the speaker queue and the hub session stay.
    void flush();

    bool openDevice(uint32_t rate, uint16_t channels, uint16_t bits);
    void closeDevice();

    // Diagnostics.
    uint64_t hubToken() const;
    uint32_t queuedBytes() const { return queuedBytes_.load(); }
    uint32_t queueBudget() const { return queueBudget_.load(); }
    uint32_t deviceId() const { return device_; }
    uint32_t deviceRate() const { return deviceRate_; }
    uint16_t deviceChannels() const { return deviceChannels_; }
    uint32_t deviceBufferFrames() const { return deviceBufferFrames_; }
    uint64_t hubBlocksWritten() const { return hubBlocksWritten_.load(); }

    // SDL's callback (also driven directly by tests).
    static void sdlCallback(void* player, uint8_t* buffer, int byteCount);

private:
    struct Chunk;
    struct Queue;

    void feedPcmHub(const AirplayPcmBlock& block);
    bool normalizeFormat(uint32_t rate, uint16_t channels);
    void endHubSessionLocked();
    void freeConverterLocked();
    void drainQueue();
    void fill(uint8_t* buffer, int byteCount);

    media::SpeakerLevels& levels_;
    media::SourcePcmHub& hub_;

    // Speaker road. The queue and queuedBytes_ are shared with the callback;
    // current_ is the callback's; the device fields belong to the audio
    // thread.
    std::unique_ptr<Queue> queue_;
    Chunk* current_ = nullptr;
    std::atomic<uint32_t> queuedBytes_{0};
    std::atomic<uint32_t> queueBudget_{0};
    bool deviceOpen_ = false;
    uint32_t device_ = 0;
    uint32_t deviceRate_ = 0;
    uint16_t deviceChannels_ = 0;
    uint16_t deviceBits_ = 0;
    uint32_t deviceBufferFrames_ = 0;

    // Hub road, guarded by mutex_:
    mutable std::mutex mutex_;
    bool hubFeedOn_ = false;
    uint64_t hubToken_ = 0;
    SwrContext* resampler_ = nullptr;
    uint32_t inputRate_ = 0;
    uint16_t inputChannels_ = 0;
    std::vector<int16_t> converted_;
    std::vector<int16_t> staging_;
    uint32_t stagingFill_ = 0;
    uint64_t sessionBlocks_ = 0;
    int sessionPeak_ = 0;  // largest sample magnitude the session wrote
    std::atomic<uint64_t> hubBlocksWritten_{0};
};

}  // namespace airplay
