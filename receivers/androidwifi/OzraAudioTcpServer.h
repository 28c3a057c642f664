#pragma once

#include "platform/net/LogThrottle.h"
#include "receivers/androidwifi/ConnectionThreads.h"
#include "receivers/androidwifi/OzraAudioSocketClientHandler.h"
#include "receivers/listener/GuardedTcpServer.h"

// The Android Wi-Fi audio server: listens on TCP 10186 (any address). A new
// connection waits unproven, without a thread, until its first complete
// audio record arrives (a bad first header closes it; bounds:
// GuardedTcpServer). It then gets its own thread and
// OzraAudioSocketClientHandler, but only while Android Wi-Fi casts (or
// nothing does yet), only from the address of the phone that holds the
// picture session when one does, and at most kMaxSoundConnections at once.
//
// Threads: lives on the GUI thread, as the video server.
namespace receivers {

class OzraAudioTcpServer : public GuardedTcpServer {
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 10186;
    static constexpr int kMaxSoundConnections = 4;

    explicit OzraAudioTcpServer(QObject* parent = nullptr, quint16 port = kDefaultPort);
    ~OzraAudioTcpServer() override;

    // Tests replace the connections' pipelines (injected clock or sink).
    void setPipelineFactory(OzraAudioSocketClientHandler::PipelineFactory factory);
    void closeServer();
    // Connections with a thread.
    int connectionCount() const;

signals:
    // A connection's thread has ended (its session's memory is freed).
    void connectionEnded();

protected:
    bool acceptsNow() const override;
    Verdict examine(Candidate& candidate) override;
    void adopt(qintptr descriptor, const Candidate& candidate) override;

private:
    void refuse(qintptr descriptor, const QString& why);
    void closeAllClients();

    // GUI thread only:
    ConnectionThreads connections_;
    bool closing_ = false;
    OzraAudioSocketClientHandler::PipelineFactory pipelineFactory_;
    platform::LogThrottle refusalLog_;
};

}  // namespace receivers
