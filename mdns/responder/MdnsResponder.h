#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mdns/responder/HostIdentity.h"
#include "mdns/responder/NetworkAdapter.h"
#include "mdns/responder/ResponderMessages.h"
#include "mdns/responder/ResponderSocket.h"

namespace mdns {

// The multicast-DNS responder: one socket per address of every active
// interface, a listen thread that answers questions for the registered
// services and announces them every 45 s, and the announcements and goodbyes
// the command pipe asks for.
//
// Threads: owns the listen thread "mdns-rx" (start() to stop()). start() and
// stop() run on the entry thread or the pipe server thread, never on the
// listen thread. The service functions and announceAll()/goodbyeAll() may
// be called from any thread; they send from their own buffers outside the
// lock, one datagram per message.
class MdnsResponder {
public:
    // Where the responder learns about the computer; tests replace these.
    struct Environment {
        std::function<std::optional<std::string>()> computerName = readComputerName;
        std::function<std::optional<std::vector<NetworkAdapter>>()> adapters = listNetworkAdapters;
        uint16_t port = kMdnsPort;
        std::chrono::seconds announceInterval{45};
    };

    MdnsResponder();
    explicit MdnsResponder(Environment environment);
    ~MdnsResponder();
    MdnsResponder(const MdnsResponder&) = delete;
    MdnsResponder& operator=(const MdnsResponder&) = delete;
    MdnsResponder(MdnsResponder&&) = delete;
    MdnsResponder& operator=(MdnsResponder&&) = delete;

    // Opens the sockets (skipping any that fail) and starts the listen
    // thread. True also with no socket; false only when the thread cannot be
    // started (then nothing stays open). A second call while running does
    // nothing.
    bool start();
    // Stops and joins the listen thread, closes the sockets. Idempotent.
    void stop();

    // At most this many services are registered at a time; each one costs
    // three datagrams per socket on every announcement.
    static constexpr std::size_t kMaxServices = 64;

    // Replaces the service of the same type and instance name, or appends
    // it. False (nothing changed) when it is new and the list is full.
    bool addOrReplaceService(ResponderService service);
    std::vector<ResponderService> snapshotServices() const;
    void clearServices();

    void announceAll();
    void goodbyeAll();

    const HostIdentity& identity() const { return identity_; }
    const std::string& instanceLabel() const { return instanceLabel_; }
    std::size_t socketCount() const { return sockets_.size(); }

private:
    void listenLoop();
    void answerDatagram(const ResponderSocket& socket, const std::vector<uint8_t>& datagram);
    // Writes and sends each message; returns how many could not be sent.
    int sendMessages(const ResponderSocket& socket, const std::vector<OutgoingMessage>& messages);

    // Immutable after construction.
    Environment environment_;
    HostIdentity identity_;
    std::string instanceLabel_;

    // Written by start() before the listen thread starts and by stop() after
    // it has been joined; only read while running.
    std::vector<ResponderSocket> sockets_;
    std::thread listenThread_;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};

    // Guarded by servicesMutex_:
    mutable std::mutex servicesMutex_;
    std::vector<ResponderService> services_;
};

}  // namespace mdns
