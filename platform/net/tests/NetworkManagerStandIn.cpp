/*
 * Plays NetworkManager for tests on a bus of their own. PrivateBus runs a dbus-daemon and learns
 * its address; NetworkManagerStandIn connects there, takes NetworkManager's service name and
 * answers property reads from a table of objects. The answers come from a separate thread, so a
 * test may block in a D-Bus call on its own thread, while the setters change the table under a
 * lock. The static functions at the end build tables for common networks.
 */
#include "platform/net/tests/NetworkManagerStandIn.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QUuid>

namespace platform::testing {
namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");

}  // namespace

// Asks the daemon to end and kills it if it has not done so within 5 seconds, so that no daemon
// outlives the test.
PrivateBus::~PrivateBus() {
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
}

bool PrivateBus::start() {
    if (!dir_.isValid()) {
        return false;
    }
    // The socket lies in the temporary directory, which keeps the bus apart from the user's own.
    // With --nofork the daemon stays this QProcess's child, so the destructor can end it.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1"),
                   QStringLiteral("--address=unix:path=") + dir_.filePath(QStringLiteral("bus"))});
    if (!daemon_.waitForStarted(10000)) {
        return false;
    }
    QByteArray printed;
    QElapsedTimer bound;
    bound.start();
    // The address may arrive in pieces, so output is collected up to the line's end, for at most
    // about 10 seconds.
    while (!printed.contains('\n') && bound.elapsed() < 10000) {
        daemon_.waitForReadyRead(200);
        printed += daemon_.readAllStandardOutput();
    }
    address_ = QString::fromUtf8(printed.trimmed());
    return !address_.isEmpty();
}

// Runs on the stand-in's thread.
class NetworkManagerStandIn::Object : public QDBusVirtualObject {
public:
    explicit Object(std::atomic<int>& calls) : calls_(calls) {}

    QString introspect(const QString&) const override { return {}; }

    // Returns true on every path, which tells Qt that the message is dealt with and keeps it from
    // sending an error reply of its own.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties") ||
            message.member() != QLatin1String("Get") || message.arguments().size() != 2) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, "no"));
            return true;
        }
        // Counted before the check for holding, so calls that never get a reply count too.
        ++calls_;
        // Interface and property name joined by a dot, as in
        // "org.freedesktop.NetworkManager.PrimaryConnection"; the builders below use the same form
        // for their keys.
        const QString key = message.arguments().at(0).toString() + QLatin1Char('.') +
                            message.arguments().at(1).toString();
        QVariant value;
        {
            // Held for the lookup only: the value is copied out, and the reply is sent without the
            // lock.
            std::lock_guard lock(mutex_);
            // The test for an empty prefix is needed because every path starts with an empty
            // string, which would hold all calls.
            if (holding_ || (!heldPrefix_.isEmpty() && message.path().startsWith(heldPrefix_))) {
                // No reply: the caller's own time-out ends its wait.
                return true;
            }
            const auto object = objects_.find(message.path());
            if (object != objects_.end() && object->second.count(key) != 0) {
                value = object->second.at(key);
            }
        }
        // An unknown object and an unknown property end here alike, with an error that the caller
        // sees as a failed call.
        if (!value.isValid()) {
            connection.send(message.createErrorReply(QDBusError::UnknownProperty, key));
            return true;
        }
        // Wrapped in a variant, as Properties.Get requires; the caller unwraps it.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }

    void setObjects(Objects objects) {
        std::lock_guard lock(mutex_);
        objects_ = std::move(objects);
    }
    void setHolding(bool holding) {
        std::lock_guard lock(mutex_);
        holding_ = holding;
    }
    void holdPathsUnder(const QString& prefix) {
        std::lock_guard lock(mutex_);
        heldPrefix_ = prefix;
    }

private:
    // Belongs to the NetworkManagerStandIn that makes this object, and must outlive it.
    std::atomic<int>& calls_;
    // Guarded by mutex_:
    std::mutex mutex_;
    Objects objects_;
    bool holding_ = false;
    QString heldPrefix_;
};

NetworkManagerStandIn::NetworkManagerStandIn() : object_(std::make_unique<Object>(calls_)) {
    thread_.setObjectName(QStringLiteral("nm-stand-in"));
}

// The service and the object are withdrawn before the thread ends. The handle is dropped before
// disconnectFromBus(), since a connection stays open as long as a QDBusConnection refers to it.
NetworkManagerStandIn::~NetworkManagerStandIn() {
    if (connection_) {
        connection_->unregisterService(kService);
        connection_->unregisterObject(QStringLiteral("/org/freedesktop"));
        connection_.reset();
        QDBusConnection::disconnectFromBus(connectionName_);
    }
    if (thread_.isRunning()) {
        thread_.quit();
        thread_.wait();
    }
}

// The table is filled first and the service name taken last, so a client that finds the name also
// finds the answers. After a failure the connection is kept, and the destructor cleans it up.
bool NetworkManagerStandIn::serve(const QString& busAddress, Objects objects) {
    object_->setObjects(std::move(objects));
    connectionName_ = QStringLiteral("nm-stand-in-") + QUuid::createUuid().toString(QUuid::Id128);
    connection_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(busAddress, connectionName_));
    if (!connection_->isConnected() ||
        !connection_->registerVirtualObject(QStringLiteral("/org/freedesktop"), object_.get(),
                                            QDBusConnection::SubPath)) {
        return false;
    }
    // Registered here, answering from its own thread.
    thread_.start();
    object_->moveToThread(&thread_);
    return connection_->registerService(kService);
}

void NetworkManagerStandIn::setObjects(Objects objects) {
    object_->setObjects(std::move(objects));
}

void NetworkManagerStandIn::setHolding(bool holding) {
    object_->setHolding(holding);
}

void NetworkManagerStandIn::holdPathsUnder(const QString& prefix) {
    object_->holdPathsUnder(prefix);
}

std::map<QString, QVariant> NetworkManagerStandIn::active(const char* type, uint state,
                                                          const char* id, const char* accessPoint) {
    const QString a = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active.");
    return {{a + "Type", QString::fromLatin1(type)},
            {a + "State", state},
            {a + "Id", QString::fromUtf8(id)},
            {a + "SpecificObject",
             QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(accessPoint)))}};
}

// The list goes in as object paths, not strings, so that it has the D-Bus type NetworkManager
// gives it.
std::map<QString, QVariant> NetworkManagerStandIn::manager(const QString& primary,
                                                           const QList<QString>& all) {
    QList<QDBusObjectPath> paths;
    for (const QString& path : all) {
        paths.append(QDBusObjectPath(path));
    }
    return {{"org.freedesktop.NetworkManager.PrimaryConnection",
             QVariant::fromValue(QDBusObjectPath(primary))},
            {"org.freedesktop.NetworkManager.ActiveConnections", QVariant::fromValue(paths)}};
}

// The SSID is raw bytes on the bus, not a string, so a test can also use one that is not valid
// UTF-8.
std::map<QString, QVariant> NetworkManagerStandIn::accessPoint(const QByteArray& ssid) {
    return {{"org.freedesktop.NetworkManager.AccessPoint.Ssid", ssid}};
}

// One activated wireless connection, which is also the primary one. networkManagerWifiName() reads
// it in five calls: PrimaryConnection, Type, State, SpecificObject and Ssid. With an empty `ssid`
// it makes a sixth, for Id, and gets "profile".
NetworkManagerStandIn::Objects NetworkManagerStandIn::wirelessNetwork(const QByteArray& ssid) {
    const QString connection = QString::fromLatin1(kConnectionPrefix) + QStringLiteral("1");
    return {{QStringLiteral("/org/freedesktop/NetworkManager"), manager(connection, {connection})},
            {connection, active("802-11-wireless", 2, "profile",
                                "/org/freedesktop/NetworkManager/AccessPoint/7")},
            {QStringLiteral("/org/freedesktop/NetworkManager/AccessPoint/7"), accessPoint(ssid)}};
}

// Wired connections only, so a search for a Wi-Fi name has to go through them all: count + 2
// calls, such as five for 3 connections (PrimaryConnection, ActiveConnections and one Type each).
// With the connections' paths held, each Type call lasts its full time-out of 500 ms, which makes
// 1.5 seconds for 3.
NetworkManagerStandIn::Objects NetworkManagerStandIn::manyConnections(int count) {
    QList<QString> all;
    Objects objects;
    for (int i = 1; i <= count; ++i) {
        const QString connection = QString::fromLatin1(kConnectionPrefix) + QString::number(i);
        all.append(connection);
        objects[connection] = active("802-3-ethernet", 2, "Wired", "/");
    }
    // Without connections the primary is "/", meaning none.
    objects[QStringLiteral("/org/freedesktop/NetworkManager")] =
        manager(all.isEmpty() ? QStringLiteral("/") : all.first(), all);
    return objects;
}

}  // namespace platform::testing
