#include "receivers/androidwifi/OzraVideoTcpServer.h"

#include <QDebug>
#include <QNetworkProxy>
#include <QTcpSocket>

#include "receivers/androidwifi/OzraVideoSocketClientHandler.h"

namespace receivers {

OzraVideoTcpServer::OzraVideoTcpServer(QObject* parent, quint16 port) : QTcpServer(parent) {
    // Phones connect on the local network; no proxy is ever involved.
    setProxy(QNetworkProxy::NoProxy);
    if (!listen(QHostAddress::Any, port)) {
        qCritical().noquote() << "Morvane安卓无线视频服务器启动失败，端口:" << port
                              << "错误:" << errorString();
    }
}

OzraVideoTcpServer::~OzraVideoTcpServer() {
    closeServer();
}

int OzraVideoTcpServer::connectionCount() const {
    return connections_.running();
}

void OzraVideoTcpServer::incomingConnection(qintptr socketDescriptor) {
    if (closing_) {
        QTcpSocket refused;
        refused.setSocketDescriptor(socketDescriptor);
        refused.abort();
        return;
    }
    connections_.start(this, QStringLiteral("awifi-video"),
                       new OzraVideoSocketClientHandler(socketDescriptor),
                       &OzraVideoSocketClientHandler::startReceive,
                       &OzraVideoSocketClientHandler::DataRcvfinishedSig);
}

void OzraVideoTcpServer::closeServer() {
    if (closing_) {
        return;
    }
    closing_ = true;
    close();
    closeAllClients();
}

void OzraVideoTcpServer::closeAllClients() {
    connections_.closeAll(QStringLiteral("安卓无线视频客户端线程未能在监听服务关闭时及时退出"));
}

}  // namespace receivers
