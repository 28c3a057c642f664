#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "media/mic/MicBridgeBinding.h"
#include "media/mic/SourcePcmConverter.h"
#include "media/pcmhub/SourcePcmHub.h"

// Carries the cast sound into the virtual microphone.
//
// start() binds the microphone library, switches its system-audio input on
// and makes the bridge the direct reader of the hub's virtual-microphone
// slot: every block of the current session is converted to 48 kHz stereo
// S16 (48 kHz stereo passes as it is) and pushed with
// playSystemAudioToMorvaneMic inside the producer's hub write, on the
// producer's thread. No thread of its own wakes per block, and a block
// reaches the library as soon as it is written, however loaded the machine
// is. stop() ends the delivery and switches the input off; the library
// stays bound until the bridge is destroyed.
//
// Threads: start(), stop() and destruction on the owner's (GUI) thread,
// serialised by the state mutex. Delivery runs on the producers' threads,
// one at a time (the hub's lock); once stop() has disabled the slot, no
// delivery runs or starts. lastError() may be read from any thread.
// Lock order: stateMutex_ before the hub's lock before errorMutex_.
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

private:
    void stopLocked();
    // The hub's direct reader: one block on the producer's thread.
    static void takeBlock(void* context, const SourcePcmBlockHeader& header,
                          const std::int16_t* samples);
    void deliver(const SourcePcmBlockHeader& header, const std::int16_t* samples);
    void setError(std::string text);

    SourcePcmHub& hub_;
    const std::string libraryPath_;
    MicBridgeBinding binding_;

    mutable std::mutex stateMutex_;
    // Guarded by stateMutex_:
    bool running_ = false;
    bool systemAudioStarted_ = false;

    // Used only by deliver() (serialised by the hub's lock), reset by stop()
    // after the slot is disabled.
    SourcePcmConverter converter_;

    mutable std::mutex errorMutex_;
    std::string lastError_;  // guarded by errorMutex_

    std::atomic<std::uint64_t> deliveredFrames_{0};
};

}  // namespace media
