/*
 * Answers HTTP requests for one XML document built on demand, on top of a base class that holds
 * the waiting connections. examine() asks for more bytes until the blank line ending the head is
 * there; adopt() takes over the descriptor and sends what answerFor() builds. The count of open
 * answers rises in adopt() and falls when the socket disconnects.
 */
#include "receivers/ssdp/SsdpDescriptionServer.h"

#include <QTcpSocket>
#include <QTimer>

#include "platform/net/StreamSocket.h"

namespace receivers {

using namespace std::chrono_literals;

namespace {

GuardedTcpServer::Limits descriptionLimits() {
    GuardedTcpServer::Limits limits;
    limits.budget.maxUnproven = 16;
    limits.budget.maxUnprovenPerPeer = 8;
    limits.maxUnprovenBytes = SsdpDescriptionServer::kMaxRequestBytes;
    return limits;
}

constexpr int kAnswerTimeoutMs = 5000;

}  // namespace

SsdpDescriptionServer::SsdpDescriptionServer(std::function<QByteArray()> description,
                                             QObject* parent)
    : GuardedTcpServer(QStringLiteral("[SSDP] description"), descriptionLimits(), parent),
      description_(std::move(description)) {
}

GuardedTcpServer::Verdict SsdpDescriptionServer::examine(Candidate& candidate) {
    // The search resumes three bytes before the end of what was searched.
    const qsizetype from = std::max<qsizetype>(0, candidate.scanPosition - 3);
    if (candidate.received.indexOf("\r\n\r\n", from) >= 0) {
        return Verdict::Proven;
    }
    // The blank line may be split between reads. If 20 searched bytes end in \r\n\r, the next call
    // starts at 17 and finds the match once the last \n has arrived.
    candidate.scanPosition = candidate.received.size();
    return Verdict::NeedMore;
}

QByteArray SsdpDescriptionServer::answerFor(const QByteArray& request,
                                            const std::function<QByteArray()>& description) {
    const QList<QByteArray> parts = request.left(request.indexOf("\r\n")).split(' ');
    // value() yields an empty array for a part that is not there, so a request line without a path
    // ends in the 404.
    const QByteArray method = parts.value(0);
    const QByteArray path = parts.value(1);
    if ((method == "GET" || method == "HEAD") && path == "/description.xml") {
        const QByteArray body = description();
        QByteArray response =
            "HTTP/1.1 200 OK\r\n"
            "Content-Type: text/xml; charset=\"utf-8\"\r\n"
            "Content-Length: " +
            QByteArray::number(body.size()) +
            "\r\n"
            "Connection: close\r\n\r\n";
        // HEAD still reports the length of the body it leaves out, so the document is built for it
        // too.
        if (method == "GET") {
            response += body;
        }
        return response;
    }
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

void SsdpDescriptionServer::adopt(qintptr descriptor, const Candidate& candidate) {
    if (answering_ >= kMaxAnswering) {
        platform::closeConnection(static_cast<int>(descriptor));
        return;
    }
    auto* socket = new QTcpSocket(this);
    // Until the socket accepts the descriptor, this method has to close it itself; the count rises
    // only after that.
    if (!socket->setSocketDescriptor(descriptor)) {
        platform::closeConnection(static_cast<int>(descriptor));
        delete socket;
        return;
    }
    ++answering_;
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        --answering_;
        socket->deleteLater();
    });
    // A peer that does not take the answer is not waited for.
    QTimer::singleShot(kAnswerTimeoutMs, socket, &QTcpSocket::abort);
    socket->write(answerFor(candidate.received, description_));
    // The close waits for the written bytes to go out, with the timer above as its limit.
    socket->disconnectFromHost();
}

}  // namespace receivers
