/*
 * Gives tests an event loop to wait on and finds out about TCP ports, by binding one for a moment
 * or by reading the kernel's tables.
 */
#include "tests/shell/ProgramProbes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>

namespace shell::testing {

QCoreApplication* ensureCoreApplication() {
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        return existing;
    }
    // QCoreApplication keeps referring to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "ozracast-e2e-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

bool waitWhilePumping(const std::function<bool()>& condition, int boundMs) {
    QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

quint16 freeTcpPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool tcpPortListening(quint16 port) {
    // The tables give ports as four upper-case hex digits: 4321 is looked for as ":10E1", 80 as
    // ":0050".
    const QByteArray local =
        QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper().toLatin1();
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file{QLatin1String(table)};
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // Field 1 is the local address and field 3 the state, where 0A means listening; the
            // header line matches neither.
            if (fields.size() > 3 && fields[1].endsWith(local) && fields[3] == "0A") {
                return true;
            }
        }
    }
    return false;
}

}  // namespace shell::testing
