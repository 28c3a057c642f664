/*
 * Keeps accepted TCP connections in a table of unproven ones until a subclass recognises their
 * first message. The connection budget gives each one an id, and the table, the socket notifier
 * and the one-shot timer all refer to the connection by it. Arriving bytes go to examine(), whose
 * verdict keeps the entry waiting, hands its descriptor to adopt(), or sends it to drop(), which
 * closes it. Because the signals carry an id and not a pointer, one that comes late finds no entry
 * and closes nothing.
 */
#include "receivers/listener/GuardedTcpServer.h"

#include <algorithm>

#include <QDebug>
#include <QNetworkProxy>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/net/StreamSocket.h"

namespace receivers {

using namespace std::chrono_literals;

// The descriptor is a plain number, so destroying a Pending does not close it: drop() closes it,
// and the proven path passes it to adopt().
struct GuardedTcpServer::Pending {
    qintptr descriptor = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> timeout;
    Candidate candidate;
};

GuardedTcpServer::GuardedTcpServer(QString name, Limits limits, QObject* parent)
    : QTcpServer(parent),
      name_(std::move(name)),
      limits_(limits),
      budget_(limits.budget),
      acceptLog_(10s) {
    // Phones connect on the local network; no proxy is ever involved.
    setProxy(QNetworkProxy::NoProxy);
    // Room in the kernel's queue for a burst of connections: a connection
    // completed while the queue is full may be lost without either side
    // noticing (SYN cookies), so the queue is drained by the budget rather
    // than kept short.
    setListenBacklogSize(kListenBacklog);
    connect(this, &QTcpServer::acceptError, this, &GuardedTcpServer::onAcceptError);
}

// Emptying the table by destruction alone would leave the descriptors open, so the pending
// connections are dropped first.
GuardedTcpServer::~GuardedTcpServer() {
    stopAccepting();
}

// An address containing a colon is IPv6 and gets brackets to keep the port apart: "fe80::1" and 80
// give "[fe80::1]:80".
QString GuardedTcpServer::peerText(const QString& address, quint16 port) {
    return address.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2").arg(address).arg(port)
                                              : QStringLiteral("%1:%2").arg(address).arg(port);
}

void GuardedTcpServer::incomingConnection(qintptr descriptor) {
    // Qt has already handed the descriptor over at this point, so an unwanted connection must be
    // closed explicitly.
    if (stopped_ || !acceptsNow()) {
        platform::closeConnection(static_cast<int>(descriptor));
        return;
    }
    const platform::PeerAddress peer = platform::peerAddressOf(static_cast<int>(descriptor));
    const platform::ConnectionBudget::Admission admission = budget_.admit(peer.address);
    for (const platform::ConnectionBudget::Id evicted : admission.evicted) {
        drop(evicted);
    }
    auto pending = std::make_unique<Pending>();
    pending->descriptor = descriptor;
    pending->candidate.peer = QString::fromStdString(peer.address);
    pending->candidate.peerPort = peer.port;
    const platform::ConnectionBudget::Id id = admission.id;
    pending->notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    connect(pending->notifier.get(), &QSocketNotifier::activated, this,
            [this, id] { onReadable(id); });
    pending->timeout = std::make_unique<QTimer>();
    pending->timeout->setSingleShot(true);
    connect(pending->timeout.get(), &QTimer::timeout, this, [this, id] { drop(id); });
    // Runs once from the accept and is not restarted by arriving bytes, so a peer that sends one
    // byte now and then gains no extra time.
    pending->timeout->start(limits_.proofTimeout);
    pending_.emplace(id, std::move(pending));
}

// Reads one chunk per call and has examine() judge everything received so far. Bytes left in the
// socket make the notifier fire again, so other connections get their turn in between.
void GuardedTcpServer::onReadable(platform::ConnectionBudget::Id id) {
    const auto it = pending_.find(id);
    if (it == pending_.end()) {
        return;
    }
    Pending& p = *it->second;
    QByteArray& received = p.candidate.received;
    // With a limit of 262144 bytes and 250000 received, room is 12144, and the read is cut to that
    // instead of the full 16384.
    const qint64 room = limits_.maxUnprovenBytes - received.size();
    if (room <= 0) {
        drop(id);
        return;
    }
    char chunk[16384];
    const std::int64_t n =
        platform::receiveAvailable(static_cast<int>(p.descriptor), chunk,
                                   static_cast<std::size_t>(std::min<qint64>(room, sizeof(chunk))));
    if (n == platform::kNothingYet) {
        return;
    }
    if (n <= 0) {
        drop(id);  // the peer left (or broke the connection) without proving itself
        return;
    }
    received.append(chunk, static_cast<qsizetype>(n));
    switch (examine(p.candidate)) {
        case Verdict::NeedMore:
            // A full buffer leaves no room for another byte, so waiting longer could not bring a
            // proof.
            if (received.size() >= limits_.maxUnprovenBytes) {
                drop(id);
            }
            return;
        case Verdict::Refused:
            drop(id);
            return;
        case Verdict::Proven:
            break;
    }
    // The entry leaves the table before adopt() runs, so unprovenCount() no longer includes it and
    // a drop() of this id cannot close the descriptor handed over.
    budget_.prove(id);
    std::unique_ptr<Pending> proven = std::move(it->second);
    pending_.erase(it);
    proven->notifier->setEnabled(false);
    // This runs inside the notifier's signal: it may only be deleted later.
    proven->notifier.release()->deleteLater();
    // The timer is not the sender here, so unlike the notifier it is simply deleted with the entry
    // when this method returns.
    proven->timeout->stop();
    adopt(proven->descriptor, proven->candidate);
}

void GuardedTcpServer::drop(platform::ConnectionBudget::Id id) {
    budget_.release(id);
    const auto it = pending_.find(id);
    if (it == pending_.end()) {
        return;
    }
    std::unique_ptr<Pending> p = std::move(it->second);
    pending_.erase(it);
    // The notifier is switched off before the descriptor is closed, since the system may give the
    // same number to the next connection.
    p->notifier->setEnabled(false);
    // Either may be the sender of the signal that is running now.
    p->notifier.release()->deleteLater();
    p->timeout->stop();
    p->timeout.release()->deleteLater();
    platform::closeConnection(static_cast<int>(p->descriptor));
}

// The flag is set first, so a connection still delivered is closed and a waiting retry does
// nothing. The loop fetches begin() anew each time because drop() erases that entry.
void GuardedTcpServer::stopAccepting() {
    stopped_ = true;
    close();
    while (!pending_.empty()) {
        drop(pending_.begin()->first);
    }
}

void GuardedTcpServer::onAcceptError(QAbstractSocket::SocketError error) {
    ++acceptFailures_;
    std::uint64_t heldBack = 0;
    if (acceptLog_.allow(&heldBack)) {
        qWarning().noquote() << name_
                             << QStringLiteral(
                                    "port %1 cannot accept a connection (%2, error %3); "
                                    "trying again, %4 more failures since the last "
                                    "line")
                                    .arg(serverPort())
                                    .arg(errorString())
                                    .arg(static_cast<int>(error))
                                    .arg(heldBack);
    }
    // The server pauses itself on such a failure; resume once descriptors
    // may have been freed.
    QTimer::singleShot(limits_.acceptRetry, this, [this] {
        // The listener may have been stopped during the delay. With this object as the timer's
        // context, the call is also cancelled if the object is destroyed first.
        if (!stopped_ && isListening()) {
            resumeAccepting();
        }
    });
}

}  // namespace receivers
