#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "media/mic/MicBridgeBinding.h"
#include "media/pcmhub/SourcePcmHub.h"

// Carries the cast sound into the virtual microphone.
//
// start() binds the microphone library, switches its system-audio input on
// and starts one worker that takes the blocks of the hub's virtual-microphone
// slot, converts each to 48 kHz stereo S16 and pushes it with
// playSystemAudioToMorvaneMic. stop() ends the worker and switches the input
// off; the library stays bound until the bridge is destroyed.
//
// Threads: start(), stop() and destruction on the owner's (GUI) thread,
// serialised by the state mutex; the worker thread "mic-bridge" is owned and
// joined by this object. lastError() may be read from any thread.
// Lock order: stateMutex_ before errorMutex_.
namespace media {

class SourcePcmBridge {
public:
    // The process-wide bridge on the process hub and the library beside the
    // executable.
    static SourcePcmBridge& instance();

    SourcePcmBridge(SourcePcmHub& hub, std::string libraryPath);
    ~SourcePcmBridge();
    SourcePcmBridge(const SourcePcmBridge&) = delete;
    SourcePcmBridge& operator=(const SourcePcmBridge&) = delete;

    // True when the bridge runs afterwards (also when it already ran).
    bool start();
    // Safe when not running; must not be called from the worker.
    void stop();
    // The latest failure of the current run ("" when none).
    std::string lastError() const;
    bool isRunning() const;

    // Diagnostics.
    std::uint64_t deliveredFrames() const { return deliveredFrames_.load(); }
    std::uint64_t droppedStaleBlocks() const { return droppedStale_.load(); }

private:
    void stopLocked();
    void run();
    void setError(std::string text);

    SourcePcmHub& hub_;
    const std::string libraryPath_;
    MicBridgeBinding binding_;

    mutable std::mutex stateMutex_;
    // Guarded by stateMutex_:
    std::thread worker_;
    bool running_ = false;
    bool systemAudioStarted_ = false;

    std::atomic<bool> stopRequested_{false};  // read by the worker

    mutable std::mutex errorMutex_;
    std::string lastError_;  // guarded by errorMutex_

    std::atomic<std::uint64_t> deliveredFrames_{0};
    std::atomic<std::uint64_t> droppedStale_{0};
};

}  // namespace media
