#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/pipewire/AudioSourceNode.h"

namespace platform::pipewire {

class Connection;

// A speaker in the system's device list: a PipeWire node of media class
// "Audio/Sink" that takes what programs play and renders it into nothing.
//
// Threads: as AudioSourceNode.
class AudioSinkNode {
public:
    static std::unique_ptr<AudioSinkNode> publish(Connection& connection,
                                                  const std::string& nodeName,
                                                  const std::string& description,
                                                  const AudioFormat& format, int* error);
    ~AudioSinkNode();
    AudioSinkNode(const AudioSinkNode&) = delete;
    AudioSinkNode& operator=(const AudioSinkNode&) = delete;

    // As AudioSourceNode::rename().
    int rename(const std::string& description);
    // Frames taken from the graph so far.
    std::uint64_t framesTaken() const;

private:
    struct Impl;
    explicit AudioSinkNode(Connection& connection);

    Connection& connection_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::pipewire
