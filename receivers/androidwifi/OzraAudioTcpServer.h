#pragma once

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QThread>

#include "receivers/androidwifi/ConnectionThreads.h"
#include "receivers/androidwifi/OzraAudioSocketClientHandler.h"

// The Android Wi-Fi audio server: listens on TCP 10186 (any address) and
// gives every accepted connection its own thread and
// OzraAudioSocketClientHandler. No claim: the handler checks the cast source.
//
// Threads: lives on the GUI thread, as the video server.
namespace receivers {

class OzraAudioTcpServer : public QTcpServer {
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 10186;

    explicit OzraAudioTcpServer(QObject* parent = nullptr, quint16 port = kDefaultPort);
    ~OzraAudioTcpServer() override;

    // Tests replace the connections' pipelines (injected clock or sink).
    void setPipelineFactory(OzraAudioSocketClientHandler::PipelineFactory factory);
    void closeServer();
    int connectionCount() const;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void closeAllClients();

    // GUI thread only:
    ConnectionThreads connections_;
    bool closing_ = false;
    OzraAudioSocketClientHandler::PipelineFactory pipelineFactory_;
};

}  // namespace receivers
