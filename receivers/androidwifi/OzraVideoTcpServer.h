#pragma once

#include "platform/net/LogThrottle.h"
#include "receivers/androidwifi/ConnectionThreads.h"
#include "receivers/listener/GuardedTcpServer.h"

// The Android Wi-Fi video server: listens on TCP 3299 (any address, IPv4
// and IPv6). A new connection waits unproven, without a thread, until its
// first plausible record arrives (bounds: GuardedTcpServer). That record
// runs the cast claim: the first phone owns the session and gets its own
// thread and OzraVideoSocketClientHandler; any other is refused at once. An
// idle or garbage connection therefore never holds the session.
//
// Threads: lives on the GUI thread; examine, adopt and closeServer run
// there. Handlers run on their own threads and are deleted with them.
namespace receivers {

class OzraVideoTcpServer : public GuardedTcpServer {
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 3299;
    // Bytes a new connection may send before its first plausible record:
    // room for the handshake's records with garbage before them.
    static constexpr qint64 kMaxUnprovenBytes = 256 * 1024;

    // Listens at once on `port` (tests pass 0 for any free port); a failure
    // is logged and the object stays usable without listening.
    explicit OzraVideoTcpServer(QObject* parent = nullptr, quint16 port = kDefaultPort);
    ~OzraVideoTcpServer() override;

    // Once: stops listening, closes every connection and waits for each
    // connection thread up to 3000 ms.
    void closeServer();
    // Connections with a thread (the session's phone).
    int connectionCount() const;

signals:
    // A connection's thread has ended (its session's memory is freed).
    void connectionEnded();

protected:
    Verdict examine(Candidate& candidate) override;
    void adopt(qintptr descriptor, const Candidate& candidate) override;

private:
    void closeAllClients();

    // GUI thread only:
    ConnectionThreads connections_;
    bool closing_ = false;
    platform::LogThrottle refusalLog_;
};

}  // namespace receivers
