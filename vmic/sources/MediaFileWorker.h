#pragma once

#include <string>

#include "vmic/sources/SourceWorker.h"

// Decodes the first audio stream of a media file as signed 16-bit stereo at
// 48000 Hz into the material ring, staying 150 to 260 ms ahead of the mixer,
// and starts again from the beginning at the end of the file (a loop).
//
// Threads: start/stop from the engine (under its API lock); the reader
// thread "mic-media" touches only its own state, the ring (through its lock)
// and the control block's atomics.
namespace vmic {

class MediaFileWorker {
public:
    // Fill thresholds of the ring.
    static constexpr std::int64_t kReadBelowBytes = 49920;   // 260 ms
    static constexpr std::int64_t kPauseAboveBytes = 28800;  // 150 ms
    // HRESULT for a file without an audio stream.
    static constexpr HResult kNoAudioStream = static_cast<HResult>(0xC00D36B3u);

    MediaFileWorker() = default;
    ~MediaFileWorker() { stop(); }
    MediaFileWorker(const MediaFileWorker&) = delete;
    MediaFileWorker& operator=(const MediaFileWorker&) = delete;
    MediaFileWorker(MediaFileWorker&&) = delete;
    MediaFileWorker& operator=(MediaFileWorker&&) = delete;

    // Stops a previous run and starts reading `utf8Path` into `ring`; waits up
    // to 1 s for the file to open. False with lastResult() set.
    bool start(const std::string& utf8Path, SourceRing* ring);
    void stop();
    bool running() const { return control_.running.load(); }
    HResult lastResult() const { return control_.lastResult.load(); }

private:
    void run(std::string path);

    SourceWorker control_;
};

}  // namespace vmic
