#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

namespace platform::testing {

// A private message bus for a test: a real dbus-daemon on a socket in a
// folder of its own, ended with the object. Programs are pointed at it as
// their system bus with DBUS_SYSTEM_BUS_ADDRESS=address().
class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    PrivateBus(PrivateBus&&) = delete;
    PrivateBus& operator=(PrivateBus&&) = delete;

    // Starts the daemon and waits (at most 10 s) for its address; false
    // when it did not come up.
    bool start();
    QString address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

// Stands in for NetworkManager on a bus: owns "org.freedesktop.NetworkManager"
// and answers org.freedesktop.DBus.Properties.Get for the objects it is
// given, from a thread of its own (blocking callers find it responsive).
// While it holds, a call gets no reply at all: the caller waits for its own
// time-out, as with a service that hangs. Every Get is counted.
//
// Threads: made and destroyed on the test's thread; the calls are answered
// on the stand-in's thread; the setters may be called from any thread.
class NetworkManagerStandIn {
public:
    // path -> ("interface.property" -> value)
    using Objects = std::map<QString, std::map<QString, QVariant>>;

    NetworkManagerStandIn();
    ~NetworkManagerStandIn();
    NetworkManagerStandIn(const NetworkManagerStandIn&) = delete;
    NetworkManagerStandIn& operator=(const NetworkManagerStandIn&) = delete;
    NetworkManagerStandIn(NetworkManagerStandIn&&) = delete;
    NetworkManagerStandIn& operator=(NetworkManagerStandIn&&) = delete;

    // Connects to the bus at `busAddress` and owns the service name; false
    // when that failed.
    bool serve(const QString& busAddress, Objects objects);
    void setObjects(Objects objects);
    // Holding: calls from then on get no reply.
    void setHolding(bool holding);
    // Get calls received so far (held ones too).
    int calls() const { return calls_.load(); }

    // A network whose primary connection is an activated wireless one with
    // this SSID.
    static Objects wirelessNetwork(const QByteArray& ssid);
    // A wired primary connection and `count` - 1 more activated wired
    // connections (kConnectionPrefix + number). With holdPathsUnder(
    // kConnectionPrefix) the manager answers and every connection hangs.
    static Objects manyConnections(int count);
    static constexpr char kConnectionPrefix[] = "/org/freedesktop/NetworkManager/ActiveConnection/";

    // Pieces of the objects, for tests that build their own.
    static std::map<QString, QVariant> active(const char* type, uint state, const char* id,
                                              const char* accessPoint);
    static std::map<QString, QVariant> manager(const QString& primary, const QList<QString>& all);
    static std::map<QString, QVariant> accessPoint(const QByteArray& ssid);

    // Calls to objects under this path prefix are held (the others are
    // answered) unless the whole stand-in answers nothing (setHolding).
    void holdPathsUnder(const QString& prefix);

private:
    class Object;

    std::unique_ptr<Object> object_;
    std::unique_ptr<QDBusConnection> connection_;
    QString connectionName_;
    QThread thread_;
    std::atomic<int> calls_{0};
};

}  // namespace platform::testing
