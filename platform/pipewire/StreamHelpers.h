#pragma once

#include <functional>
#include <string>

#include <pipewire/pipewire.h>

#include "platform/pipewire/AudioSourceNode.h"

// Shared by the nodes of this layer (not for other folders).
namespace platform::pipewire {

class Connection;

// A new stream for a sound node of `mediaClass`, connected in `direction`
// with one fixed S16 format; null with a positive errno in *error. A
// non-zero `quantumFrames` is the graph cycle the node asks for. Call with
// the loop lock held.
pw_stream* connectAudioStream(Connection& connection, const char* mediaClass,
                              const std::string& nodeName, const std::string& description,
                              const AudioFormat& format, std::uint32_t quantumFrames,
                              spa_direction direction, spa_hook* listener,
                              const pw_stream_events* events, void* data, int* error);

// The stream of a published node and the description it is listed under.
// The daemon's registry keeps the properties a node was announced with
// (what `pw-cli ls` lists), while the node's own info follows every update
// (what `pw-dump`, `pactl` and programs that read the node see). A rename
// therefore updates the info at once and announces the node again with the
// new description (the stream made anew, same name and formats) as soon as
// no client streams from it: a program in a call is never cut off by a
// rename.
//
// Threads: the owner's calls take the loop lock themselves, except open();
// stateChanged() comes from the stream's state callback (event thread).
class NodeStream {
public:
    // Makes and connects a stream described by `description`, with `hook`
    // added as its listener; null with a positive errno value in *error.
    // Called with the loop lock held.
    using Make =
        std::function<pw_stream*(const std::string& description, spa_hook* hook, int* error)>;

    // `slot` always holds the current stream (null when there is none).
    NodeStream(Connection& connection, pw_stream** slot, Make make);
    // Destroys the stream (its listener removed first).
    ~NodeStream();
    NodeStream(const NodeStream&) = delete;
    NodeStream& operator=(const NodeStream&) = delete;

    // Makes the first stream; 0 or a positive errno value. Loop lock held.
    int open(const std::string& description);
    // 0 or a positive errno value.
    int rename(const std::string& description);
    // The stream's new state (from its state callback).
    void stateChanged(pw_stream_state state);
    // True while the registry lists an older description (clients stream).
    bool listingStale();

private:
    static void onAnnounce(void* data, std::uint64_t count);
    // Makes the stream anew when the listing is stale and nothing streams.
    void announceAgain();

    Connection& connection_;
    pw_stream** slot_;
    Make make_;
    spa_hook hook_{};
    spa_source* announce_ = nullptr;
    // Under the loop lock:
    std::string description_;
    pw_stream_state state_ = PW_STREAM_STATE_UNCONNECTED;
    bool stale_ = false;
};

}  // namespace platform::pipewire
