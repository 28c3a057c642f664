#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <pipewire/pipewire.h>

#include "platform/pipewire/AudioSourceNode.h"

// Shared by the nodes of this layer (not for other folders).
namespace platform::pipewire {

class Connection;

// A new stream for a sound node of `mediaClass`, connected in `direction`
// with one fixed S16 format (no listener added); null with a positive
// errno in *error. A non-zero `quantumFrames` is the graph cycle the node
// asks for. Call with the loop lock held.
pw_stream* connectAudioStream(Connection& connection, const char* mediaClass,
                              const std::string& nodeName, const std::string& description,
                              const AudioFormat& format, std::uint32_t quantumFrames,
                              spa_direction direction, int* error);

// The stream of a published node and the description it is listed under.
// The daemon's registry keeps the properties a node was announced with
// (what `pw-cli ls` lists), while the node's own info follows every update
// (what `pw-dump`, `pactl` and programs that read the node see). A rename
// of a node nobody streams from announces it again with the new
// description: a new stream (same name and formats) is made, and once the
// daemon has taken it (it reached PAUSED) it replaces the old one; when the
// daemon refuses it, the old stream stays as it was, under its old name,
// and the rename reports the refusal. While a client streams, a rename
// updates the info at once and announces the node again as soon as no
// client streams (a program in a call is never cut off by a rename); a
// refused announcement then keeps the old stream and is tried again the
// next time the node stops streaming.
//
// The owner's listener (its `events` with `data`) is on the current stream
// only; it is added to a new stream in the same event that makes the new
// stream the node's (before any client can link to it), and stays on the
// old one while it is destroyed (so the owner hears its buffers go).
//
// Threads: open() with the loop lock held; rename() and the destructor on
// an owner's thread (not the event thread), taking the loop lock
// themselves; the streams' events on the event thread.
class NodeStream {
public:
    // Makes and connects a stream described by `description` (no listener
    // added); null with a positive errno value in *error. Called with the
    // loop lock held.
    using Make = std::function<pw_stream*(const std::string& description, int* error)>;
    // Called with the loop lock held when a stream made anew is about to
    // become the node's, before its owner's listener is added: the owner
    // forgets what it knew of the old stream.
    using Adopting = std::function<void()>;

    // `slot` always holds the node's current stream (null when there is
    // none).
    NodeStream(Connection& connection, pw_stream** slot, const pw_stream_events* events, void* data,
               Make make, Adopting adopting = {});
    // Destroys the streams (the owner's listener removed first).
    ~NodeStream();
    NodeStream(const NodeStream&) = delete;
    NodeStream& operator=(const NodeStream&) = delete;

    // Makes the first stream; 0 or a positive errno value. Loop lock held.
    int open(const std::string& description);
    // 0 when the node is listed under `description` now, or (while a
    // client streams) its info carries it and the listing follows; else a
    // positive errno value (EACCES and the like when the daemon refused
    // the new stream, ETIMEDOUT when it did not answer within 5 s) and the
    // node stays listed as before.
    int rename(const std::string& description);

private:
    struct Stream;
    std::unique_ptr<Stream> make(const std::string& description, int* error);
    // Removes the listeners (the owner's only when `keepOwner` is false)
    // and destroys the stream.
    static void destroy(std::unique_ptr<Stream> stream, bool keepOwner);
    static void onStateChanged(void* data, pw_stream_state old, pw_stream_state state,
                               const char* error);
    static void onAnnounce(void* data, std::uint64_t count);
    // The successor was taken by the daemon: it becomes the node's stream.
    void adopt();
    // On the event thread: drops a refused successor nobody waits for and
    // starts an announcement that is due.
    void settle();
    void wakeWaiter();

    Connection& connection_;
    pw_stream** slot_;
    const pw_stream_events* events_;
    void* data_;
    Make make_;
    Adopting adopting_;
    spa_source* announce_ = nullptr;
    // Under the loop lock:
    std::unique_ptr<Stream> current_;
    std::unique_ptr<Stream> successor_;  // announced, not yet taken or refused
    std::string description_;            // the one asked for last
    std::string listed_;                 // the one the daemon lists
    bool renameWaiting_ = false;         // rename() waits for the successor
    bool retryAfterChange_ = false;      // an announcement was refused
};

}  // namespace platform::pipewire
