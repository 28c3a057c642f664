#pragma once

#include <string>

#include "platform/pipe/PipeConnection.h"

namespace platform {

enum class PipeServerError {
    None = 0,
    BadName,       // the name cannot be a pipe name
    NoRuntimeDir,  // the private folder is missing or not private
    InUse,         // another live server owns the name
    System,        // socket, bind or listen failed
};

// The server side of one named command pipe: a Unix-domain stream socket with
// mode 0600 in the user's private pipe folder. Serves one client at a time;
// further clients wait in the listen queue, as they would for the next pipe
// instance. A connecting process of another user is refused (SO_PEERCRED).
// A socket file left by a crashed server (nobody listening) is replaced.
// Threads: listen() and close() on the owner's thread, accept() on one server
// thread; wake() from any thread.
class PipeServer {
public:
    PipeServer();
    ~PipeServer();
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;
    PipeServer(PipeServer&&) = delete;
    PipeServer& operator=(PipeServer&&) = delete;

    PipeServerError listen(const std::string& name);
    // Blocks until a client of this user connects (returns it) or wake() is
    // called or the server is closed (returns a closed connection).
    PipeConnection accept();
    // Makes a waiting accept() return; later accepts return at once until
    // rearm() is called.
    void wake();
    // Forgets earlier wake() calls. Call before the serving thread starts.
    void rearm();
    // Stops listening and removes the socket file (only when it is still ours).
    void close();
    const std::string& path() const { return path_; }
    // Connections refused because the peer belonged to another user.
    unsigned refusedPeers() const { return refusedPeers_; }

private:
    int listenFd_ = -1;
    int wakeFd_ = -1;  // eventfd
    std::string path_;
    unsigned long inode_ = 0;
    unsigned refusedPeers_ = 0;
};

}  // namespace platform
