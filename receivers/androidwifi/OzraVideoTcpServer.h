#pragma once

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QThread>

#include "receivers/androidwifi/ConnectionThreads.h"

// The Android Wi-Fi video server: listens on TCP 3299 (any address, IPv4
// and IPv6) and gives every accepted connection its own thread and
// OzraVideoSocketClientHandler; the handler's construction runs the cast
// claim, so only the first phone owns the session.
//
// Threads: lives on the GUI thread; incomingConnection and closeServer run
// there. Handlers run on their own threads and are deleted with them.
namespace receivers {

class OzraVideoSocketClientHandler;

class OzraVideoTcpServer : public QTcpServer {
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 3299;

    // Listens at once on `port` (tests pass 0 for any free port); a failure
    // is logged and the object stays usable without listening.
    explicit OzraVideoTcpServer(QObject* parent = nullptr, quint16 port = kDefaultPort);
    ~OzraVideoTcpServer() override;

    // Once: stops listening, closes every connection and waits for each
    // connection thread up to 3000 ms.
    void closeServer();
    int connectionCount() const;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void closeAllClients();

    // GUI thread only:
    ConnectionThreads connections_;
    bool closing_ = false;
};

}  // namespace receivers
