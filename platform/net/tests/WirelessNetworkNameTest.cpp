// The Wi-Fi name as NetworkManager tells it: a stand-in for its D-Bus
// objects answers property reads on a private bus of a real dbus-daemon.
#include <map>
#include <memory>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/net/WirelessNetworkName.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");

// Every object of the stand-in: path -> (interface.property -> value).
using Objects = std::map<QString, std::map<QString, QVariant>>;

// Answers org.freedesktop.DBus.Properties.Get for the objects it is given;
// lives on its own thread so that the blocking calls under test find it
// responsive.
class NetworkManagerStandIn : public QDBusVirtualObject {
public:
    explicit NetworkManagerStandIn(Objects objects) : objects_(std::move(objects)) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties") ||
            message.member() != QLatin1String("Get") || message.arguments().size() != 2) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, "no"));
            return true;
        }
        const QString key = message.arguments().at(0).toString() + QLatin1Char('.') +
                            message.arguments().at(1).toString();
        const auto object = objects_.find(message.path());
        if (object == objects_.end() || object->second.count(key) == 0) {
            connection.send(message.createErrorReply(QDBusError::UnknownProperty, key));
            return true;
        }
        connection.send(
            message.createReply(QVariant::fromValue(QDBusVariant(object->second.at(key)))));
        return true;
    }

private:
    Objects objects_;
};

class WirelessNetworkNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "PlatformNetIdentityTest";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
        ASSERT_TRUE(dir_.isValid());
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {"--session", "--nofork", "--print-address=1",
                       "--address=unix:path=" + dir_.filePath(QStringLiteral("bus"))});
        ASSERT_TRUE(daemon_.waitForStarted(10000)) << "dbus-daemon";
        QElapsedTimer bound;
        bound.start();
        while (!address_.contains('\n') && bound.elapsed() < 10000) {
            daemon_.waitForReadyRead(200);
            address_ += daemon_.readAllStandardOutput();
        }
        address_ = address_.trimmed();
        ASSERT_FALSE(address_.isEmpty());
        client_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromUtf8(address_), QStringLiteral("client")));
        ASSERT_TRUE(client_->isConnected());
    }
    void TearDown() override {
        if (server_) {
            server_->unregisterService(kService);
            server_.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("server"));
        }
        client_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        if (thread_.isRunning()) {
            thread_.quit();
            thread_.wait();
        }
        standIn_.reset();
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
    void serve(Objects objects) {
        standIn_ = std::make_unique<NetworkManagerStandIn>(std::move(objects));
        server_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromUtf8(address_), QStringLiteral("server")));
        ASSERT_TRUE(server_->isConnected());
        ASSERT_TRUE(server_->registerVirtualObject(QStringLiteral("/org/freedesktop"),
                                                   standIn_.get(), QDBusConnection::SubPath));
        // Registered here, answering from its own thread.
        thread_.start();
        standIn_->moveToThread(&thread_);
        ASSERT_TRUE(server_->registerService(kService));
    }

    static std::map<QString, QVariant> active(const char* type, uint state, const char* id,
                                              const char* accessPoint) {
        const QString a = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active.");
        return {{a + "Type", QString::fromLatin1(type)},
                {a + "State", state},
                {a + "Id", QString::fromUtf8(id)},
                {a + "SpecificObject",
                 QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(accessPoint)))}};
    }
    static std::map<QString, QVariant> manager(const char* primary,
                                               const QList<QDBusObjectPath>& all) {
        return {{"org.freedesktop.NetworkManager.PrimaryConnection",
                 QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(primary)))},
                {"org.freedesktop.NetworkManager.ActiveConnections", QVariant::fromValue(all)}};
    }
    static std::map<QString, QVariant> accessPoint(const QByteArray& ssid) {
        return {{"org.freedesktop.NetworkManager.AccessPoint.Ssid", ssid}};
    }

    QTemporaryDir dir_;
    QProcess daemon_;
    QByteArray address_;
    std::unique_ptr<QDBusConnection> client_;
    std::unique_ptr<QDBusConnection> server_;
    QThread thread_;
    std::unique_ptr<NetworkManagerStandIn> standIn_;
};

const QString kManager = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kActiveA = QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/1");
const QString kActiveB = QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/2");
const QString kPoint = QStringLiteral("/org/freedesktop/NetworkManager/AccessPoint/7");

TEST_F(WirelessNetworkNameTest, PrimaryWirelessConnectionGivesTheAccessPointsSsid) {
    serve({{kManager, manager("/org/freedesktop/NetworkManager/ActiveConnection/1",
                              {QDBusObjectPath(kActiveA)})},
           {kActiveA, active("802-11-wireless", 2, "renamed profile",
                             "/org/freedesktop/NetworkManager/AccessPoint/7")},
           {kPoint, accessPoint(QByteArrayLiteral("Caf\xc3\xa9 5G"))}});
    EXPECT_EQ(platform::networkManagerWifiName(*client_), QStringLiteral("Café 5G"));
    EXPECT_EQ(platform::connectedWifiName(*client_), QStringLiteral("Café 5G"));
}

TEST_F(WirelessNetworkNameTest, WiredPrimaryThenTheActivatedWirelessOne) {
    serve({{kManager, manager("/org/freedesktop/NetworkManager/ActiveConnection/1",
                              {QDBusObjectPath(kActiveA), QDBusObjectPath(kActiveB)})},
           {kActiveA, active("802-3-ethernet", 2, "Wired", "/")},
           // No access point object: the connection's own name.
           {kActiveB, active("802-11-wireless", 2, "HomeNet", "/")}});
    EXPECT_EQ(platform::networkManagerWifiName(*client_), QStringLiteral("HomeNet"));
}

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

}  // namespace
