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
    int n = 0;
    for (const Entry& e : entries_) {
        if (!e.thread.isNull() && e.thread->isRunning()) {
            ++n;
        }
    }
    return n;
}

void OzraVideoTcpServer::incomingConnection(qintptr socketDescriptor) {
    if (closing_) {
        QTcpSocket refused;
        refused.setSocketDescriptor(socketDescriptor);
        refused.abort();
        return;
    }
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("awifi-video"));
    auto* handler = new OzraVideoSocketClientHandler(socketDescriptor);
    handler->moveToThread(thread);
    entries_.append(Entry{thread, handler});
    connect(thread, &QThread::started, handler, &OzraVideoSocketClientHandler::startReceive);
    connect(handler, &OzraVideoSocketClientHandler::DataRcvfinishedSig, thread, &QThread::quit);
    connect(thread, &QThread::finished, handler, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, thread] {
        entries_.removeIf(
            [thread](const Entry& e) { return e.thread.isNull() || e.thread == thread; });
    });
    thread->start(QThread::InheritPriority);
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
    // Blocking queued call: the handler's thread runs its own event loop and
    // never waits for the GUI thread, so it cannot deadlock.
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
            qWarning().noquote() << "安卓无线视频客户端线程未能在监听服务关闭时及时退出";
        }
    }
}

}  // namespace receivers
