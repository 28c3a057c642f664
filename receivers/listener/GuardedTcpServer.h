#pragma once

#include <chrono>
#include <map>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QTcpServer>

#include "platform/net/ConnectionBudget.h"
#include "platform/net/LogThrottle.h"

class QSocketNotifier;
class QTimer;

// A TCP listener for peers on the local network that nobody vouches for.
//
// Every accepted connection waits on the listener's own thread, without a
// socket object or thread of its own, until it proves itself: examine()
// finds a first valid message among the bytes that arrived. A proven
// connection is handed to adopt() with its descriptor and those bytes.
// Bounds while unproven:
//   - the ConnectionBudget's limits (the oldest unproven connection of the
//     peer, or of the listener, gives way to a newcomer);
//   - proofTimeout from the accept: the connection is closed;
//   - maxUnprovenBytes: more bytes without a proof close the connection.
// An accept() failure (for example no descriptor left) pauses the listener
// for acceptRetry instead of ending it, and is logged at most once per 10 s
// with the count of failures held back.
//
// Threads: a QObject of the thread that runs its event loop; every method
// and virtual runs there.
namespace receivers {

class GuardedTcpServer : public QTcpServer {
    Q_OBJECT

public:
    struct Limits {
        platform::ConnectionBudget::Limits budget;
        std::chrono::milliseconds proofTimeout{5000};
        qint64 maxUnprovenBytes = 256 * 1024;
        std::chrono::milliseconds acceptRetry{250};
    };

    // What examine() sees of an unproven connection.
    struct Candidate {
        QByteArray received;  // every byte so far, at most maxUnprovenBytes
        QString peer;         // normalised address ("192.168.1.20")
        quint16 peerPort = 0;
        // Free for examine() to keep its place between calls.
        qint64 scanPosition = 0;
        quint64 scanWork = 0;
    };

    enum class Verdict { NeedMore, Proven, Refused };

    // Connections the kernel may queue before this listener accepts them.
    static constexpr int kListenBacklog = 1024;

    // `name` appears in the log lines ("[androidwifi/video]" ...).
    GuardedTcpServer(QString name, Limits limits, QObject* parent = nullptr);
    ~GuardedTcpServer() override;

    int unprovenCount() const { return static_cast<int>(pending_.size()); }
    quint64 acceptFailures() const { return acceptFailures_; }
    const QString& name() const { return name_; }

    // "192.168.1.20:40112".
    static QString peerText(const QString& address, quint16 port);

    // Stops listening and closes every unproven connection; for good.
    void stopAccepting();

protected:
    // False: new connections are closed at once (the listener still runs).
    virtual bool acceptsNow() const { return true; }
    // Called with every arrival; Proven hands the connection to adopt(),
    // Refused closes it.
    virtual Verdict examine(Candidate& candidate) = 0;
    // Takes over a proven connection: its descriptor (owned from now on) and
    // every byte read from it so far.
    virtual void adopt(qintptr descriptor, const Candidate& candidate) = 0;

    void incomingConnection(qintptr descriptor) final;

private:
    struct Pending;
    void onReadable(platform::ConnectionBudget::Id id);
    void drop(platform::ConnectionBudget::Id id);
    void onAcceptError(QAbstractSocket::SocketError error);

    const QString name_;
    const Limits limits_;
    platform::ConnectionBudget budget_;
    platform::LogThrottle acceptLog_;
    std::map<platform::ConnectionBudget::Id, std::unique_ptr<Pending>> pending_;
    quint64 acceptFailures_ = 0;
    bool stopped_ = false;
};

}  // namespace receivers
