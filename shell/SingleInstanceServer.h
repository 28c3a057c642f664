#pragma once

#include <QObject>
#include <QPointer>

class QLocalServer;
class QLocalSocket;

namespace shell {

class LaunchRequestTarget;

// The primary instance's local server: takes the request of every later
// launch and answers "ACTIVE" or "SHUTTING_DOWN". Only the current user can
// connect (the socket file is private to the user).
//
// Threads: GUI thread; every connection is handled in the event loop.
class SingleInstanceServer : public QObject {
    Q_OBJECT

public:
    SingleInstanceServer(LaunchRequestTarget& target, QObject* parent = nullptr);
    ~SingleInstanceServer() override;
    SingleInstanceServer(const SingleInstanceServer&) = delete;
    SingleInstanceServer& operator=(const SingleInstanceServer&) = delete;
    SingleInstanceServer(SingleInstanceServer&&) = delete;
    SingleInstanceServer& operator=(SingleInstanceServer&&) = delete;

    // Listens on the name; a name left behind by an instance that ended
    // without cleanup is removed and listening retried. On failure logs
    // "无法创建本地服务器，单实例功能可能无法正常工作" and returns false.
    bool listen(const QString& serverName);
    QString fullServerName() const;

private slots:
    void onNewConnection();

private:
    LaunchRequestTarget& target_;
    QLocalServer* server_ = nullptr;  // child
};

// Handles the first readable notification of one connection: reads the
// whole request, answers and acts on it (see SingleInstanceServer).
void singleInstanceSocketRead(QLocalSocket* socket, LaunchRequestTarget& target);

}  // namespace shell
