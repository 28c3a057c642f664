// The Wi-Fi name as NetworkManager tells it: a stand-in for its D-Bus
// objects answers property reads on a private bus of a real dbus-daemon
// (or hangs, and a stop gives up the chain of calls).
#include <memory>
#include <stop_token>
#include <thread>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/net/WirelessNetworkName.h"
#include "platform/net/tests/NetworkManagerStandIn.h"

namespace {

using platform::testing::NetworkManagerStandIn;
using Objects = NetworkManagerStandIn::Objects;

class WirelessNetworkNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) {
            // QCoreApplication keeps references to argc and argv, so these are static and live as
            // long as the application, which all tests in the process share.
            static int argc = 1;
            static char name[] = "PlatformNetIdentityTest";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
        ASSERT_TRUE(bus_.start()) << "dbus-daemon";
        client_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus_.address(), QStringLiteral("client")));
        ASSERT_TRUE(client_->isConnected());
    }
    void TearDown() override {
        standIn_.reset();
        client_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }
    void serve(Objects objects) {
        standIn_ = std::make_unique<NetworkManagerStandIn>();
        ASSERT_TRUE(standIn_->serve(bus_.address(), std::move(objects)));
    }

    static std::map<QString, QVariant> active(const char* type, uint state, const char* id,
                                              const char* accessPoint) {
        return NetworkManagerStandIn::active(type, state, id, accessPoint);
    }
    static std::map<QString, QVariant> manager(const char* primary,
                                               const QList<QDBusObjectPath>& all) {
        QList<QString> paths;
        for (const QDBusObjectPath& path : all) {
            paths.append(path.path());
        }
        return NetworkManagerStandIn::manager(QString::fromLatin1(primary), paths);
    }
    static std::map<QString, QVariant> accessPoint(const QByteArray& ssid) {
        return NetworkManagerStandIn::accessPoint(ssid);
    }

    // Declared first and so destroyed last: the daemon outlives both connections to it, even when
    // SetUp stopped early.
    platform::testing::PrivateBus bus_;
    std::unique_ptr<QDBusConnection> client_;
    std::unique_ptr<NetworkManagerStandIn> standIn_;
};

const QString kManager = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kActiveA = QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/1");
const QString kActiveB = QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/2");
const QString kPoint = QStringLiteral("/org/freedesktop/NetworkManager/AccessPoint/7");

// The profile is named differently from the network, so the test passes only if the name comes
// from the access point's SSID. Its bytes \xc3\xa9 are UTF-8 for é and must be decoded as such.
TEST_F(WirelessNetworkNameTest, PrimaryWirelessConnectionGivesTheAccessPointsSsid) {
    serve({{kManager, manager("/org/freedesktop/NetworkManager/ActiveConnection/1",
                              {QDBusObjectPath(kActiveA)})},
           {kActiveA, active("802-11-wireless", 2, "renamed profile",
                             "/org/freedesktop/NetworkManager/AccessPoint/7")},
           {kPoint, accessPoint(QByteArrayLiteral("Caf\xc3\xa9 5G"))}});
    EXPECT_EQ(platform::networkManagerWifiName(*client_), QStringLiteral("Café 5G"));
    EXPECT_EQ(platform::connectedWifiName(*client_), QStringLiteral("Café 5G"));
}

// The primary connection is wired and gives no name, so the search has to go on through the
// manager's list to the second entry.
TEST_F(WirelessNetworkNameTest, WiredPrimaryThenTheActivatedWirelessOne) {
    serve({{kManager, manager("/org/freedesktop/NetworkManager/ActiveConnection/1",
                              {QDBusObjectPath(kActiveA), QDBusObjectPath(kActiveB)})},
           {kActiveA, active("802-3-ethernet", 2, "Wired", "/")},
           // No access point object: the connection's own name.
           {kActiveB, active("802-11-wireless", 2, "HomeNet", "/")}});
    EXPECT_EQ(platform::networkManagerWifiName(*client_), QStringLiteral("HomeNet"));
}

// Differs from the test before in the wireless connection's state, 1 instead of 2: the connection
// exists and has a name, yet none may be reported.
TEST_F(WirelessNetworkNameTest, NoNameWhileConnectingOrWiredOnly) {
    serve({{kManager, manager("/org/freedesktop/NetworkManager/ActiveConnection/1",
                              {QDBusObjectPath(kActiveA), QDBusObjectPath(kActiveB)})},
           {kActiveA, active("802-3-ethernet", 2, "Wired", "/")},
           {kActiveB, active("802-11-wireless", 1, "Connecting", "/")}});
    EXPECT_EQ(platform::networkManagerWifiName(*client_), QString());
}

TEST_F(WirelessNetworkNameTest, NoServiceNoName) {
    EXPECT_EQ(platform::networkManagerWifiName(*client_), QString());
    // No bus at all.
    EXPECT_EQ(platform::networkManagerWifiName(QDBusConnection(QStringLiteral("none"))), QString());
}

// A service whose connection objects hang makes every call wait for its
// time-out; once a stop is asked, no further call is made and the chain
// ends with the call under way (here: 2 of the 2 + 20 calls of the whole
// chain, give or take the one in flight).
TEST_F(WirelessNetworkNameTest, AStopGivesUpAChainOfHangingCalls) {
    // The manager object lies outside the held prefix and still answers, so the lookup gets its
    // list of connections and then hangs on the connections themselves.
    serve(NetworkManagerStandIn::manyConnections(21));
    standIn_->holdPathsUnder(QLatin1String(NetworkManagerStandIn::kConnectionPrefix));
    std::stop_source stop;
    // A value the lookup would not return, so the check for an empty name also proves that the
    // result was assigned.
    QString name = QStringLiteral("unset");
    // The lookup blocks in its calls, so it runs on a second thread while this one watches the
    // count and asks for the stop. `name` is read only after join().
    std::thread asking(
        [&] { name = platform::networkManagerWifiName(*client_, stop.get_token()); });
    QElapsedTimer bound;
    bound.start();
    // Held calls are counted on arrival, so the count reaches 2 although the connection objects
    // never reply.
    while (standIn_->calls() < 2 && bound.elapsed() < 20000) {
        QThread::msleep(10);
    }
    ASSERT_GE(standIn_->calls(), 2);
    stop.request_stop();
    asking.join();
    EXPECT_EQ(name, QString());
    // The stop may come just as another call starts, hence 4 rather than exactly 2; going through
    // all 21 connections would exceed it.
    EXPECT_LE(standIn_->calls(), 4);
}

}  // namespace
