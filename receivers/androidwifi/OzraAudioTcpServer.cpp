#include "receivers/androidwifi/OzraAudioTcpServer.h"

#include <QDebug>
#include <QNetworkProxy>
#include <QTcpSocket>

namespace receivers {

OzraAudioTcpServer::OzraAudioTcpServer(QObject* parent, quint16 port) : QTcpServer(parent) {
    // Phones connect on the local network; no proxy is ever involved.
    setProxy(QNetworkProxy::NoProxy);
    if (!listen(QHostAddress::Any, port)) {
        qCritical().noquote() << "Morvane安卓无线音频服务器启动失败，端口:" << port
                              << "错误:" << errorString();
    }
}

OzraAudioTcpServer::~OzraAudioTcpServer() {
    closeServer();
}

void OzraAudioTcpServer::setPipelineFactory(OzraAudioSocketClientHandler::PipelineFactory factory) {
    pipelineFactory_ = std::move(factory);
}

int OzraAudioTcpServer::connectionCount() const {
    return connections_.running();
}

void OzraAudioTcpServer::incomingConnection(qintptr socketDescriptor) {
    if (closing_) {
        QTcpSocket refused;
        refused.setSocketDescriptor(socketDescriptor);
        refused.abort();
        return;
    }
    connections_.start(this, QStringLiteral("awifi-audio-rx"),
                       new OzraAudioSocketClientHandler(socketDescriptor, pipelineFactory_),
                       &OzraAudioSocketClientHandler::startReceive,
                       &OzraAudioSocketClientHandler::dataRcvFinishedSig);
}

void OzraAudioTcpServer::closeServer() {
    if (closing_) {
        return;
    }
    closing_ = true;
    close();
    closeAllClients();
}

void OzraAudioTcpServer::closeAllClients() {
    connections_.closeAll(QStringLiteral("安卓无线音频客户端线程未能在监听服务关闭时及时退出"));
}

}  // namespace receivers
