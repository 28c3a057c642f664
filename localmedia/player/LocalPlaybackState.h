#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>

#include <QString>

#include "localmedia/player/LocalMediaClock.h"
#include "localmedia/player/LocalMediaFrameQueue.h"
#include "localmedia/player/LocalMediaPacketQueue.h"

// The record shared by the threads of one local playback: the manager (GUI
// thread), the demultiplexer, the two decoders, the renderer, SDL's audio
// callback, the seek slider and the preview window's pause control.
//
// Created by VideoFileManager::startPlayback and published in
// activeLocalPlayback; freed by the stop once every thread has ended.
//
// Threads: the flags are atomics, each written by the parties named at it.
// The audio output position (the block below) belongs to the audio callback;
// the demultiplexer resets it after a seek while holding the SDL audio
// device lock, and the audio decoder thread sets deviceBufferBytes and
// bytesPerSecond before it unpauses the device.
namespace localmedia {

struct LocalPlaybackState {
    LocalPlaybackState() = default;
    LocalPlaybackState(const LocalPlaybackState&) = delete;
    LocalPlaybackState& operator=(const LocalPlaybackState&) = delete;
    LocalPlaybackState(LocalPlaybackState&&) = delete;
    LocalPlaybackState& operator=(LocalPlaybackState&&) = delete;
    ~LocalPlaybackState() = default;

    // Audio output position (audio callback; see above).
    int audioBufferIndex = 0;                   // bytes of the current block given to the device
    int audioBufferSize = 0;                    // bytes in the current block
    int deviceBufferBytes = 0;                  // channels x samples x 2 of one device buffer
    int bytesPerSecond = 0;                     // channels x rate x 2 of the opened device
    const std::uint8_t* audioBuffer = nullptr;  // current block; null: silence
    int audioPendingBytes = 0;                  // of the block, not yet given after a callback
    double audioBlockEndPts = std::numeric_limits<double>::quiet_NaN();
    int audioBlockSerial = -1;

    // Monotonic seconds at which the shown picture became due (renderer,
    // demultiplexer after a seek, pause control).
    std::atomic<double> frameTimer{0.0};
    std::atomic<int> earlyDrops{0};  // video decoder
    std::atomic<int> lateDrops{0};   // renderer
    // Seconds beyond which a timestamp step counts as a jump (demultiplexer).
    std::atomic<int> maxFrameDuration{3600};
    // Pause control and the end hold.
    std::atomic<bool> paused{false};
    // Immutable once the threads run:
    bool hasAudio = false;
    double durationSeconds = 0.0;
    // Whole seconds of the position held at the end (demultiplexer).
    std::atomic<int> endPositionSeconds{0};
    // SDL device id, 0 while none is open (audio decoder).
    std::atomic<std::uint32_t> audioDevice{0};
    // Monotonic microseconds of the last audio callback.
    std::atomic<std::int64_t> lastAudioCallbackUs{0};
    // Seek request: the slider writes the target, then sets the flag; the
    // demultiplexer takes it.
    std::atomic<bool> seekRequested{false};
    std::atomic<std::int64_t> seekTargetMs{0};
    // Woken whenever the demultiplexer should look again (queue drained,
    // seek, end, failure, stop); it polls every 10 ms in any case.
    std::condition_variable wakeCondition;
    std::atomic<bool> abortRequested{false};
    std::atomic<bool> failed{false};
    // The file's first picture arrived and made the output geometry (and,
    // when asked, started the cast) (renderer; read by the preview window
    // when the playback ends or fails).
    std::atomic<bool> firstPictureShown{false};
    // The audio clock is not to be trusted (silence was played, or a seek).
    std::atomic<bool> audioClockInvalid{false};
    std::atomic<bool> audioDrained{true};
    std::atomic<std::int64_t> audioDrainDeadlineUs{0};
    std::atomic<int> audioFinishedSerial{-1};
    std::atomic<int> videoFinishedSerial{-1};
    // The packet serial each decoder works on (-1 before its first packet).
    std::atomic<int> videoPacketSerial{-1};
    std::atomic<int> audioPacketSerial{-1};

    std::unique_ptr<LocalMediaClock> audioClock;  // only with sound
    std::unique_ptr<LocalMediaClock> videoClock;
    std::unique_ptr<LocalMediaPacketQueue> audioPackets;
    std::unique_ptr<LocalMediaPacketQueue> videoPackets;
    std::unique_ptr<LocalMediaFrameQueue> audioFrames;  // capacity 9, keeps the last
    std::unique_ptr<LocalMediaFrameQueue> videoFrames;  // capacity 2, keeps the last

    // Wakes the demultiplexer.
    void wakeDemuxer() { wakeCondition.notify_all(); }
    // Marks the playback failed and wakes the demultiplexer, which ends it.
    void fail() {
        failed.store(true);
        wakeDemuxer();
    }
};

// The playback that exists now, or null. Written by the manager on the GUI
// thread; read from any thread (the object stays valid until the manager
// clears the pointer and every thread of the playback has ended).
extern std::atomic<LocalPlaybackState*> activeLocalPlayback;

// The duration of the loaded file as formatPlaybackTime writes it (GUI
// thread).
QString& localMediaDurationText();

// Seconds as "MM:SS", or "HH:MM:SS" with hours, each field at least two
// digits.
QString formatPlaybackTime(qint64 seconds);

}  // namespace localmedia
