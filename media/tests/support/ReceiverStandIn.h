#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "media/tests/support/TestStreamMaker.h"

class QObject;

// A receiver for tests: sets a session up the way the phone receivers do
// (decoder, transformer, threads, then parameter sets and the codec) and
// pushes encoded access units into it.
//
// Modes: AndroidUsb, AppleCable and AndroidWifi push through the packet
// transformer; AirPlay sends packets to the decoder itself on the pushing
// thread and hands frames over with receiveFrames(), as the AirPlay front
// end does.
//
// The decode and render loops run on threads of their own, started in the
// receivers' order (decode loop first). They are plain threads here rather
// than QThreads so that the thread sanitizer sees their start and join.
//
// Threads: construct, push and stop on one thread (the "receiver thread").
namespace media {
class CastViewSink;
class OzraPktTransformer;
class OzraVideoDecoder;
}  // namespace media

namespace media::testing {

class ReceiverStandIn {
public:
    enum class Mode { AndroidUsb = 1, AppleCable, AndroidWifi, AirPlay };

    struct Stats {
        std::uint64_t dropped = 0;
        std::uint64_t sent = 0;
        std::uint64_t decoded = 0;
        std::uint64_t failed = 0;
        std::uint64_t rendered = 0;
    };

    // `view` and `context` (the view as QObject) may be null.
    // With startThreads false the decode and render threads wait for
    // startThreads() (a decoder that stalls while packets arrive).
    ReceiverStandIn(Mode mode, int codecId, QObject* context = nullptr,
                    CastViewSink* view = nullptr, bool startThreads = true);
    ~ReceiverStandIn();

    void startThreads();
    // Stores the parameter sets (H.264) and opens the codec. False on failure.
    bool startStream(const EncodedStream& stream);
    // Pushes one access unit; returns what the push returned.
    bool push(const AccessUnit& unit);
    // Pushes raw bytes as one packet (for damaged input).
    bool pushBytes(const std::uint8_t* data, std::size_t size, std::int64_t ptsUs, bool key);
    // Ends the session and waits for both threads; returns the final counts.
    Stats stop();
    Stats stats() const;

    OzraVideoDecoder* decoder() const { return decoder_; }
    OzraPktTransformer* transformer() const { return transformer_; }

private:
    Mode mode_;
    OzraVideoDecoder* decoder_ = nullptr;
    OzraPktTransformer* transformer_ = nullptr;
    std::thread renderThread_;
    std::thread decodeThread_;
    bool threadsStarted_ = false;
    bool stopped_ = false;
    Stats final_;
};

}  // namespace media::testing
