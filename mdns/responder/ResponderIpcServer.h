#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/pipe/PipeConnection.h"
#include "platform/pipe/PipeServer.h"

namespace mdns {

class MdnsResponder;
struct PipeCommand;

// The command pipe server: serves one client at a time on the named pipe and
// executes its lines ("PING", "REGISTER", "UNREGISTER_ALL", "QUIT") on the
// responder. Replies go back on the same connection and are never waited for.
// "QUIT" (or a pipe that cannot be created) sets the quit flag that ends the
// host.
//
// Threads: owns the server thread "mdns-pipe". start(), stop() and
// quitRequested() from the owner's thread; stop() called on the server
// thread itself only clears the flag.
class ResponderIpcServer {
public:
    // A client that sends nothing for `idleLimitMs` is disconnected (its
    // unfinished line still runs), so that one stuck client cannot keep the
    // desktop program's commands waiting.
    static constexpr unsigned kDefaultIdleLimitMs = 10000;

    explicit ResponderIpcServer(MdnsResponder& responder,
                                unsigned idleLimitMs = kDefaultIdleLimitMs)
        : responder_(responder), idleLimitMs_(idleLimitMs) {}
    ~ResponderIpcServer();
    ResponderIpcServer(const ResponderIpcServer&) = delete;
    ResponderIpcServer& operator=(const ResponderIpcServer&) = delete;
    ResponderIpcServer(ResponderIpcServer&&) = delete;
    ResponderIpcServer& operator=(ResponderIpcServer&&) = delete;

    bool start(const std::string& pipeName);
    void stop();
    bool quitRequested() const { return quit_; }
    // Blocks until the quit flag is set ("QUIT", or the pipe could not be
    // created).
    void waitForQuit();

private:
    void run();
    void serve(platform::PipeConnection& connection);
    void handleCommand(platform::PipeConnection& connection, const std::string& line);
    void setQuit();

    MdnsResponder& responder_;
    const unsigned idleLimitMs_;
    std::string pipeName_;  // written by start() before the thread starts
    platform::PipeServer pipe_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> quit_{false};
    std::mutex quitMutex_;  // pairs quitChanged_ with quit_
    std::condition_variable quitChanged_;
};

}  // namespace mdns
