#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// Writes what the live-stream encoders produce into a media file (the
// container follows the file name: .mp4, .mkv, ...), reading their queues
// the way the publisher does: from the first key frame of its own push, the
// video codec parameters taken from the open encoder, the sound from the AAC
// encoder when asked. Each stream starts at time 0. Only the first codec
// opening is recorded: packets of a later one (a new canvas) are counted
// and skipped.
//
// Used by tests and by the program's off-by-default recording of pushes
// (OZRA_PUSH_RECORD); the publisher does not use it.
//
// Threads: start(), finish() and stop() on one owner thread; owns the
// worker "push-record".
namespace livestream {

// The video encoder a recording follows, numbered like the cast source.
enum class RecordedVideo {
    AndroidWifi = 0,
    AndroidCable = 1,
    AppleWifi = 2,
    AppleCable = 3,
    LocalMedia = 4,
};

class PushRecorder {
public:
    struct Result {
        std::uint64_t videoPackets = 0;
        std::uint64_t audioPackets = 0;
        std::uint64_t skippedVideoPackets = 0;  // another push, another codec opening, or a gap
        std::string error;                      // empty when the file was written without fault
    };

    PushRecorder() = default;
    ~PushRecorder();
    PushRecorder(const PushRecorder&) = delete;
    PushRecorder& operator=(const PushRecorder&) = delete;
    PushRecorder(PushRecorder&&) = delete;
    PushRecorder& operator=(PushRecorder&&) = delete;

    // Starts following `video` (records of push `requestId`; 0 for local
    // media) and, with `withAudio`, the AAC encoder. The file is created when
    // the first video packet arrives. False when a recording runs.
    bool start(RecordedVideo video, bool withAudio, const std::string& path,
               std::uint64_t requestId);
    // Waits up to `timeoutMs` until the video encoder has ended and all it
    // queued is written, then closes the file. False on the time-out (the
    // recording is then stopped as it stands).
    bool finish(int timeoutMs);
    // Ends at once; the file keeps what was written.
    void stop();

    Result result() const;

private:
    void run(RecordedVideo video, bool withAudio, std::string path, std::uint64_t requestId);

    std::thread worker_;  // owner thread only
    std::atomic<bool> stopRequested_{false};
    mutable std::mutex mutex_;
    std::condition_variable doneCondition_;  // with mutex_
    // Guarded by mutex_:
    Result result_;
    bool done_ = false;
};

}  // namespace livestream
