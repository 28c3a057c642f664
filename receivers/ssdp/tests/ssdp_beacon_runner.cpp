// Runs the discovery beacon the way the main window does (a worker moved to
// its own thread) for a given time, then raises the quitting flag and waits
// for the beacon to end. Used by the namespace test.
//
// Usage: ssdp_beacon_runner <seconds> [http port]

#include <atomic>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "receivers/ssdp/OzraJoinSsdp.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = args.value(1, QStringLiteral("3")).toInt();
    receivers::OzraJoinSsdp::Ports ports;
    ports.http = static_cast<quint16>(args.value(2, QStringLiteral("10187")).toUInt());

    static std::atomic<bool> quitting{false};
    auto* beacon = new receivers::OzraJoinSsdp(quitting, ports);
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("ssdp"));
    beacon->moveToThread(thread);
    QObject::connect(thread, &QThread::started, beacon, &receivers::OzraJoinSsdp::startSsdp);
    QObject::connect(beacon, &receivers::OzraJoinSsdp::finishSsdpSig, thread, &QThread::quit);
    QObject::connect(thread, &QThread::finished, beacon, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, &app, &QCoreApplication::quit);
    thread->start();
    QTimer::singleShot(seconds * 1000, [] { quitting.store(true); });
    const int rc = app.exec();
    thread->wait();
    delete thread;
    return rc;
}
