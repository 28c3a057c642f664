/*
 * Makes one blocking attempt to pass the file paths to the running instance over a local socket
 * and turns its reply into a result; retrying is left to the caller.
 */
#include "shell/SingleInstanceClient.h"

#include <QLocalSocket>

#include "shell/SingleInstanceRequest.h"

namespace shell {

LaunchHandOver sendSingleInstanceRequest(const QString& serverName, const QStringList& filePaths) {
    QLocalSocket socket;
    socket.connectToServer(serverName, QIODevice::ReadWrite);
    if (!socket.waitForConnected(300)) {
        return LaunchHandOver::NotConnected;
    }
    const QByteArray request = buildSingleInstanceRequest(filePaths);
    const qint64 accepted = socket.write(request);
    if (accepted == request.size() && socket.waitForBytesWritten(500) &&
        socket.waitForReadyRead(500)) {
        QByteArray reply = socket.readAll();
        // The reply carries no length, so reading goes on until 10 ms pass without new bytes:
        // "ACT" followed by "IVE" still compares equal to "ACTIVE".
        while (socket.waitForReadyRead(10)) {
            reply += socket.readAll();
        }
        socket.disconnectFromServer();
        reply = reply.trimmed();
        if (reply == "ACTIVE") {
            return LaunchHandOver::Active;
        }
        if (reply == "SHUTTING_DOWN") {
            return LaunchHandOver::ShuttingDown;
        }
        return LaunchHandOver::NoAnswer;
    }
    socket.abort();
    return LaunchHandOver::NoAnswer;
}

}  // namespace shell
