#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// The sound of every live push: the phone's sound from PCM hub consumer
// slot 1 and, optionally, a microphone of the audio-endpoint layer, both
// brought to 48 kHz stereo 16-bit, the microphone's gain applied with a soft
// limiter, summed under a peak-following gain and handed every 10 ms as a
// block of 480 stereo frames to the caller's sink (in the program: the AAC
// encoder's submitPcm()).
//
// The phone's session is required (it must be the hub's current session at
// start, and its end ends the capture with "source PCM session ended") or
// optional (the capture runs without one, adopts the first session whose
// blocks arrive when started without one, and survives its end). Required:
// no block before 20 ms of phone sound are buffered, and none while it
// pauses. The schedule runs against the steady clock; more than 100 ms of
// lag drops the queued sound and restarts it. A microphone that cannot be
// opened at the start, or fails while running, is left out and the capture
// goes on without it (microphoneError() and lastError() tell why).
//
// Threads: start(), stop(), setVolume(), setMuted() and
// setMicrophoneDeviceId() on the GUI thread; isRunning() and lastError()
// anywhere; owns the worker "push-audio" (audio-critical priority), the only
// reader of hub slot 1, which calls the sink. stop() must not be called from
// the sink.
namespace livestream {

struct LocalMediaRtmpAudioCaptureSettings {
    // Endpoint identifier of the microphone to mix in; empty: none.
    std::wstring microphoneDeviceId;
    double volume = 1.0;  // microphone gain, 1.0 = unity; start() clamps it to 0..4
    bool muted = false;
    std::uint64_t sourcePcmSessionId = 0;  // 0: none given
    bool sourcePcmOptional = false;
};

class LocalMediaRtmpAudioCapture {
public:
    // 480 frames of interleaved stereo 48 kHz samples, valid during the call.
    using PcmSink = std::function<void(const std::int16_t* samples, int frames)>;

    static LocalMediaRtmpAudioCapture& instance();

    // Stops an earlier run, then starts and waits (at most 3 s) until the
    // worker has started up. False with the reason in lastError().
    bool start(const LocalMediaRtmpAudioCaptureSettings& settings, PcmSink sink);
    void stop();
    bool isRunning() const;
    std::string lastError() const;
    // Why the microphone of the last start() could not be opened (the
    // capture then runs with the phone's sound alone); "" when it opened or
    // none was asked for.
    std::string microphoneError() const;

    // While running: the microphone to use from the next pass (empty: none).
    // Ignored while not running.
    void setMicrophoneDeviceId(const std::wstring& id);
    // Non-finite counts as 1.0; clamped to 0..4; applies from the next block.
    void setVolume(double gain);
    void setMuted(bool muted);

    // Counts since construction, for statistics and tests.
    struct Counters {
        std::uint64_t blocksEmitted = 0;
        std::uint64_t resynchronisations = 0;
    };
    Counters counters() const;

    ~LocalMediaRtmpAudioCapture();
    LocalMediaRtmpAudioCapture(const LocalMediaRtmpAudioCapture&) = delete;
    LocalMediaRtmpAudioCapture& operator=(const LocalMediaRtmpAudioCapture&) = delete;
    LocalMediaRtmpAudioCapture(LocalMediaRtmpAudioCapture&&) = delete;
    LocalMediaRtmpAudioCapture& operator=(LocalMediaRtmpAudioCapture&&) = delete;

private:
    LocalMediaRtmpAudioCapture() = default;
    void run();
    void reportStartResult(bool ok, const std::string& text);
    void setLastError(const std::string& text);

    std::atomic<bool> stopRequested_{false};
    std::atomic<double> volume_{1.0};
    std::atomic<bool> muted_{false};

    mutable std::mutex mutex_;
    std::condition_variable initCondition_;  // with mutex_: the worker has started up
    std::condition_variable wake_;           // with mutex_: stop() wakes the worker's wait
    // Guarded by mutex_:
    LocalMediaRtmpAudioCaptureSettings settings_;
    std::wstring pendingMicrophoneDeviceId_;
    std::uint64_t microphoneGeneration_ = 0;
    PcmSink sink_;
    bool initialized_ = false;
    bool running_ = false;
    std::string lastError_;
    std::string microphoneError_;
    std::thread worker_;
    Counters counters_;
};

}  // namespace livestream
