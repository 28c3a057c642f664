#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct pw_context;
struct pw_core;
struct pw_thread_loop;

// One client connection to the PipeWire daemon of this user's session, the
// system's list of cameras and sound devices on this platform. The
// connection runs its own event thread; nodes published on it
// (VideoSourceNode, AudioSourceNode, AudioSinkNode) live on that thread.
//
// The daemon is found the way its clients find it: PIPEWIRE_REMOTE (a name
// or a path), in PIPEWIRE_RUNTIME_DIR, else XDG_RUNTIME_DIR, default name
// "pipewire-0".
//
// Threads: open() and the destructor on one owning thread; lost() from any
// thread; the nodes take the loop lock themselves.
namespace platform::pipewire {

// The socket a client connects to (empty when no folder is known).
std::string daemonSocketPath();
// True when a daemon accepts a connection on that socket right now.
bool daemonAnswers();

// Claims the right to publish `what` (e.g. "camera") for this user's
// session: an exclusive lock on a file in the private "morvane" folder of
// the runtime folder the daemon lives in. Returns the descriptor to keep
// open while publishing, or -1: *alreadyHeld tells whether another process
// holds it (else the lock could not be made).
int claimSessionNode(const std::string& what, bool* alreadyHeld);

class Connection {
public:
    // Connects as `clientName`; null with a positive errno value in *error
    // when the daemon does not answer. `onLost` (may be empty) is called
    // once, on the event thread, when the daemon goes away or drops this
    // client; it is in place before the event thread starts, so no loss
    // goes unheard. It must not call back into the connection.
    static std::unique_ptr<Connection> open(const std::string& clientName,
                                            std::function<void()> onLost, int* error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // True once the daemon went away (it ended or dropped this client).
    bool lost();
    // The daemon's last refusal of something this client asked for (a
    // positive errno value, 0 when none since clearLastError()) with its
    // text. Loop lock held.
    int lastError(std::string* text) const;
    void clearLastError();

    // The loop lock: every call into a node's PipeWire objects from another
    // thread holds it.
    class Lock {
    public:
        explicit Lock(Connection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pw_thread_loop* loop_;
    };

    pw_thread_loop* threadLoop() { return loop_; }
    pw_core* core() { return core_; }

private:
    Connection() = default;
    static void onCoreError(void* data, std::uint32_t id, int seq, int res, const char* message);
    void markLost();

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    struct Listener;
    std::unique_ptr<Listener> listener_;

    // Immutable after open():
    std::function<void()> lostCallback_;
    std::atomic<bool> lost_{false};
    // Event thread, read under the loop lock:
    int lastError_ = 0;
    std::string lastErrorText_;
};

}  // namespace platform::pipewire
