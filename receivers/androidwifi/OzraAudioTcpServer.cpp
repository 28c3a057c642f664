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
    int n = 0;
    for (const Entry& e : entries_) {
        if (!e.thread.isNull() && e.thread->isRunning()) {
            ++n;
        }
    }
    return n;
}

void OzraAudioTcpServer::incomingConnection(qintptr socketDescriptor) {
    if (closing_) {
        QTcpSocket refused;
        refused.setSocketDescriptor(socketDescriptor);
        refused.abort();
        return;
    }
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("awifi-audio-rx"));
    auto* handler = new OzraAudioSocketClientHandler(socketDescriptor, pipelineFactory_);
    handler->moveToThread(thread);
    entries_.append(Entry{thread, handler});
    connect(thread, &QThread::started, handler, &OzraAudioSocketClientHandler::startReceive);
    connect(handler, &OzraAudioSocketClientHandler::dataRcvFinishedSig, thread, &QThread::quit);
    connect(thread, &QThread::finished, handler, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, thread] {
        entries_.removeIf(
            [thread](const Entry& e) { return e.thread.isNull() || e.thread == thread; });
    });
    thread->start(QThread::InheritPriority);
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
    // Blocking queued call: a handler thread never waits for the GUI thread.
    for (const Entry& e : entries_) {
        if (!e.handler.isNull() && !e.thread.isNull() && e.thread->isRunning()) {
            QMetaObject::invokeMethod(e.handler.data(), "closeServerSocket",
                                      Qt::BlockingQueuedConnection);
        }
    }
    for (const Entry& e : entries_) {
        if (!e.thread.isNull() && e.thread->isRunning()) {
            e.thread->quit();
        }
    }
    for (const Entry& e : entries_) {
        if (!e.thread.isNull() && e.thread->isRunning() && !e.thread->wait(3000)) {
            qWarning().noquote() << "安卓无线音频客户端线程未能在监听服务关闭时及时退出";
        }
    }
}

}  // namespace receivers
