/*
 * Accepts the connections of later launches and turns each request into calls on the launch
 * target. A new connection gets a read handler, which also runs at once if bytes are already
 * there. The handler settles the shutdown question first, because that decides both the answer and
 * whether the request is carried out at all.
 */
#include "shell/SingleInstanceServer.h"

#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>

#include "shell/LaunchRequestTarget.h"
#include "shell/SingleInstanceRequest.h"

namespace shell {
namespace {

// disconnectFromServer() lets pending bytes go out before closing. Deletion is deferred because
// the caller may still be inside this socket's readyRead signal.
void reply(QLocalSocket* socket, const QByteArray& text) {
    socket->write(text);
    socket->flush();
    socket->disconnectFromServer();
    socket->deleteLater();
}

}  // namespace

SingleInstanceServer::SingleInstanceServer(LaunchRequestTarget& target, QObject* parent)
    : QObject(parent), target_(target), server_(new QLocalServer(this)) {
    // Socket options take effect only when set before listen().
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstanceServer::onNewConnection);
}

SingleInstanceServer::~SingleInstanceServer() = default;

bool SingleInstanceServer::listen(const QString& serverName) {
    if (server_->listen(serverName)) {
        return true;
    }
    QLocalServer::removeServer(serverName);
    if (server_->listen(serverName)) {
        return true;
    }
    qWarning() << "无法创建本地服务器，单实例功能可能无法正常工作";
    return false;
}

QString SingleInstanceServer::fullServerName() const {
    return server_->fullServerName();
}

void SingleInstanceServer::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The handler's context is the server, so it holds the socket through a guard that reads
        // null after deletion.
        QPointer<QLocalSocket> guarded(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, guarded] {
            if (guarded) {
                singleInstanceSocketRead(guarded, target_);
            }
        });
        // Data may already be waiting when the connection is taken.
        if (socket->bytesAvailable() > 0) {
            singleInstanceSocketRead(socket, target_);
        }
    }
}

void singleInstanceSocketRead(QLocalSocket* socket, LaunchRequestTarget& target) {
    const QByteArray bytes = socket->readAll();
    // An empty read leaves readyRead connected, so the request can still arrive with a later
    // signal.
    if (bytes.isEmpty()) {
        return;
    }
    // The first notification carries the whole request; later data of this
    // connection is not read.
    QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
    // Cancelling is tried only when a shutdown was requested. If it succeeds, the request is
    // handled as usual; if not, the bytes are dropped undecoded.
    if (target.shutdownRequested() && !target.cancelPendingShutdown()) {
        qInfo().noquote() << "[shell/instance] launch request answered SHUTTING_DOWN";
        reply(socket, "SHUTTING_DOWN");
        return;
    }
    // The answer goes out before decoding and opening, so the other launch does not wait for the
    // files. An Invalid request is therefore answered "ACTIVE" as well.
    reply(socket, "ACTIVE");
    const DecodedLaunchRequest request = decodeSingleInstanceRequest(bytes);
    switch (request.kind) {
        case DecodedLaunchRequest::Kind::Activate:
            target.trayShowNormal();
            break;
        case DecodedLaunchRequest::Kind::FileList:
            if (!request.filePaths.isEmpty()) {
                qInfo().noquote() << "接收到文件路径:" << request.filePaths;
                target.openMultipleFiles(request.filePaths);
            }
            break;
        case DecodedLaunchRequest::Kind::Invalid:
            qWarning().noquote() << "[shell/instance] launch request of" << bytes.size()
                                 << "bytes not understood (" + request.error + "); nothing opened";
            break;
    }
}

}  // namespace shell
