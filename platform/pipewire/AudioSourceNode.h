#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::pipewire {

class Connection;

// 16-bit PCM at one rate with interleaved channels.
struct AudioFormat {
    std::uint32_t sampleRateHz = 48000;
    std::uint32_t channels = 2;
};

// A microphone in the system's device list: a PipeWire node of media class
// "Audio/Source". The producer writes PCM as it comes; the graph takes it
// at its own pace, in cycles of half `latencyMs` (at most 20 ms). `latencyMs` of sound is
// kept ahead: after a gap the node first gathers that much again (and gives
// silence meanwhile), 20 ms more after every gap up to 200 ms (a machine
// that holds the producer up gets a little more delay rather than a gap
// each time), and when more than that plus 250 ms piles up, the oldest is
// dropped so the delay stays bounded.
//
// Threads: publish(), rename() and the destructor on the owning thread;
// write() on one producer thread; the graph runs on the connection's event
// thread.
class AudioSourceNode {
public:
    static std::unique_ptr<AudioSourceNode> publish(Connection& connection,
                                                    const std::string& nodeName,
                                                    const std::string& description,
                                                    const AudioFormat& format, int latencyMs,
                                                    int* error);
    ~AudioSourceNode();
    AudioSourceNode(const AudioSourceNode&) = delete;
    AudioSourceNode& operator=(const AudioSourceNode&) = delete;

    // Gives the node another description (the name programs list): in the
    // node's info at once, in the daemon's listing as soon as no client
    // streams from the node (it is announced again then). 0 or a positive
    // errno value.
    int rename(const std::string& description);
    // Interleaved samples, `frames` per channel.
    void write(const std::int16_t* samples, std::size_t frames);
    // Frames of silence given to the graph for want of sound.
    std::uint64_t silentFrames() const;

private:
    struct Impl;
    explicit AudioSourceNode(Connection& connection);

    Connection& connection_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::pipewire
