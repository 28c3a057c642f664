#pragma once

#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace platform::audio {

// An event-driven shared-mode capture stream of one endpoint.
//
// Use: start(); then loop: waitForData(); while nextPacketFrames() > 0:
// getBuffer(), consume, releaseBuffer(). A removed device makes every call
// return DeviceInvalidated.
// Threads: one consumer thread; stop() may be called from the owner thread
// after that thread ended. The destructor stops the stream.
class CaptureStream {
public:
    virtual ~CaptureStream() = default;

    // The format the device delivers (its mix format).
    virtual AudioFormat format() const = 0;
    // Buffer size in frames (0 when unknown).
    virtual std::uint32_t bufferFrames() const = 0;

    virtual AudioResult start() = 0;
    virtual void stop() = 0;

    // Waits until a packet may be ready: Ok, Timeout or a failure.
    virtual AudioResult waitForData(int timeoutMs) = 0;
    // Frames of the next packet (0 when none).
    virtual AudioResult nextPacketFrames(std::uint32_t& frames) = 0;
    // Ok with the packet, BufferEmpty when there is none, or a failure.
    virtual AudioResult getBuffer(CapturePacket& packet) = 0;
    virtual AudioResult releaseBuffer(std::uint32_t frames) = 0;

    CaptureStream() = default;
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;
    CaptureStream(CaptureStream&&) = delete;
    CaptureStream& operator=(CaptureStream&&) = delete;
};

}  // namespace platform::audio
