#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "platform/audio/AudioBackend.h"
#include "vmic/engine/HResult.h"
#include "vmic/mix/SourceRing.h"

// Plays what the virtual microphone sends on the default render endpoint so
// the user can hear it. The mixer feeds every block it writes to the
// microphone section into the monitor ring; the render thread keeps about
// 10 ms plus one device period queued at the device, converting to the
// device's float format (resampling when it is not 48000 Hz stereo), pads
// with silence when the mix runs short and cross-fades every data/silence
// edge over about 1.3 ms.
//
// Threads: start/stop from the engine (under its API lock); feed() from the
// mixer thread; the render thread "mic-monitor" owns everything else.
namespace vmic {

class MonitorRenderer {
public:
    explicit MonitorRenderer(std::shared_ptr<platform::audio::AudioBackend> backend)
        : backend_(std::move(backend)) {}
    ~MonitorRenderer() { stop(); }
    MonitorRenderer(const MonitorRenderer&) = delete;
    MonitorRenderer& operator=(const MonitorRenderer&) = delete;
    MonitorRenderer(MonitorRenderer&&) = delete;
    MonitorRenderer& operator=(MonitorRenderer&&) = delete;

    // Stops a previous run, starts the render thread and waits up to 600 ms
    // for the device to play. False with lastResult() set.
    bool start();
    // Returns whether it was running.
    bool stop();
    // Pushes one 480-frame block while running; nothing otherwise.
    void feed(const std::int16_t* block, int frames);
    bool running() const { return running_.load(); }
    HResult lastResult() const { return lastResult_.load(); }

private:
    void run();

    std::shared_ptr<platform::audio::AudioBackend> backend_;
    SourceRing ring_;
    std::thread thread_;  // owner only
    std::atomic<bool> stopFlag_{false};
    std::atomic<bool> running_{false};
    std::atomic<HResult> lastResult_{0};
};

}  // namespace vmic
