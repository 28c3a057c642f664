#pragma once

#include <memory>

#include "platform/audio/AudioBackend.h"
#include "vmic/sources/SourceWorker.h"

// Captures the real microphone (by its position among the active capture
// endpoints), converts every packet to signed 16-bit stereo at 48000 Hz
// (resampling when the device runs at another rate) and pushes each wake's
// audio into the microphone ring with its packet metadata: the largest
// packet, where a discontinuity starts, and which leading part arrived late.
//
// Threads: start/stop from the engine (under its API lock); the capture
// thread "mic-capture" touches only its own state, the ring (through its
// lock) and the control block's atomics.
namespace vmic {

class CaptureWorker {
public:
    explicit CaptureWorker(std::shared_ptr<platform::audio::AudioBackend> backend)
        : backend_(std::move(backend)) {}
    ~CaptureWorker() { stop(); }
    CaptureWorker(const CaptureWorker&) = delete;
    CaptureWorker& operator=(const CaptureWorker&) = delete;
    CaptureWorker(CaptureWorker&&) = delete;
    CaptureWorker& operator=(CaptureWorker&&) = delete;

    // Stops a previous run, starts capturing endpoint `index` into `ring`
    // and waits up to 400 ms for the device to stream. False with
    // lastResult() set (possibly still 0 when the device never answered).
    bool start(int index, SourceRing* ring);
    void stop();
    bool running() const { return control_.running.load(); }
    HResult lastResult() const { return control_.lastResult.load(); }

    // Number of active capture endpoints (0 when the enumeration fails).
    static int countActiveEndpoints(platform::audio::AudioBackend& backend);

private:
    void run(int index);

    std::shared_ptr<platform::audio::AudioBackend> backend_;
    SourceWorker control_;
};

}  // namespace vmic
