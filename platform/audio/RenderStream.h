#pragma once

#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace platform::audio {

// An event-driven shared-mode render stream of one endpoint.
//
// Use: start(); loop: waitForSpace(); currentPadding() tells how many frames
// are still queued at the device; getBuffer(n) for up to bufferFrames() -
// padding frames, fill, releaseBuffer(n). Samples are in format().
// Threads: one feeding thread. The destructor stops the stream.
class RenderStream {
public:
    virtual ~RenderStream() = default;

    virtual AudioFormat format() const = 0;
    virtual std::uint32_t bufferFrames() const = 0;
    // The device's default period in 100 ns units (0 when unknown).
    virtual std::int64_t defaultPeriod100ns() const = 0;

    virtual AudioResult start() = 0;
    virtual void stop() = 0;

    // Waits until the device took audio (or the timeout passed).
    virtual AudioResult waitForSpace(int timeoutMs) = 0;
    virtual AudioResult currentPadding(std::uint32_t& frames) = 0;
    // A writable buffer of `frames` frames (BufferTooLarge when they do not
    // fit, BufferPending when the previous buffer was not released).
    virtual AudioResult getBuffer(std::uint32_t frames, std::uint8_t*& data) = 0;
    virtual AudioResult releaseBuffer(std::uint32_t frames) = 0;

    RenderStream() = default;
    RenderStream(const RenderStream&) = delete;
    RenderStream& operator=(const RenderStream&) = delete;
    RenderStream(RenderStream&&) = delete;
    RenderStream& operator=(RenderStream&&) = delete;
};

}  // namespace platform::audio
