// The discovery beacon: identity rules (friendly name, stable id, UUIDv5
// checked against an independent computation, the settings fallback), the
// LAN address choice, the device's search answers and description on
// loopback, and the whole beacon found by a GSSDP client inside a network
// namespace the test creates.

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QProcess>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include "receivers/ssdp/SsdpDeviceIdentity.h"
#include "receivers/ssdp/SsdpMediaRendererDevice.h"

namespace {

using receivers::SsdpDeviceIdentity;
using receivers::SsdpInterfaceInfo;

// Returns the one application object that the event-driven tests share. argc and argv are static
// because QCoreApplication keeps referring to them for as long as it lives, and the object itself
// is never deleted.
QCoreApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "SsdpBeaconTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() != nullptr
                                       ? QCoreApplication::instance()
                                       : new QCoreApplication(argc, argv);
    // Loopback peers only: no system proxy lookup.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    return app;
}

// UUIDv5 computed by Python's hashlib, apart from our code.
QString pythonUuid5(const QByteArray& name) {
    QProcess p;
    // The name travels as hex because it can hold raw bytes, among them zeros, that a command-line
    // argument cannot carry. The script hashes namespace plus name with SHA-1, keeps 16 bytes, and
    // then forces the version and variant bits: a byte 6 of 0xAB becomes 0x5B, and a byte 8 of
    // 0xFF becomes 0xBF.
    p.start("python3", {"-c",
                        "import hashlib,sys,uuid\n"
                        "ns=uuid.UUID('095f6a21-4da6-4e40-9b43-37bec4fda3b3')\n"
                        "name=bytes.fromhex(sys.argv[1])\n"
                        "h=bytearray(hashlib.sha1(ns.bytes+name).digest()[:16])\n"
                        "h[6]=(h[6]&0x0f)|0x50\n"
                        "h[8]=(h[8]&0x3f)|0x80\n"
                        "print(uuid.UUID(bytes=bytes(h)))",
                        QString::fromLatin1(name.toHex())});
    // If python3 is missing or too slow, the result is an empty string, so a comparison with a
    // real UUID fails instead of passing unnoticed.
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput().trimmed());
}

TEST(SsdpIdentityTest, FriendlyNameStableIdAndUuid) {
    EXPECT_EQ(SsdpDeviceIdentity::friendlyNameFor("PC-1"), "Morvane-PC-1");
    // Without a host name the dash goes too, so the name does not end in a separator.
    EXPECT_EQ(SsdpDeviceIdentity::friendlyNameFor(""), "Morvane");

    QTemporaryDir dir;
    QSettings settings(dir.path() + "/store.ini", QSettings::IniFormat);
    const auto identity = SsdpDeviceIdentity::build("PC-1", "0123456789abcdef", settings);
    EXPECT_EQ(identity.stableDeviceId, QByteArray("machine|0123456789abcdef"));
    EXPECT_EQ(identity.deviceUuid, pythonUuid5("Morvane.AndroidWireless|machine|0123456789abcdef"));
    EXPECT_FALSE(identity.deviceUuid.startsWith('{'));
    // Another computer name with the same machine id must give the same UUID: renaming the
    // computer changes what users see, not which device it is.
    EXPECT_EQ(SsdpDeviceIdentity::build("PC-2", "0123456789abcdef", settings).deviceUuid,
              identity.deviceUuid);
    // A machine id is enough by itself, so nothing may be written to the settings in this case.
    EXPECT_FALSE(settings.contains(SsdpDeviceIdentity::kUuidSettingsKey));
}

TEST(SsdpIdentityTest, WithoutMachineIdTheStoredUuidKeepsTheIdentity) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/store.ini";
    QString first;
    {
        // The inner scopes stand for two runs of the program. The first QSettings object is
        // destroyed, which writes its changes out, before the second one opens the same path.
        QSettings settings(path, QSettings::IniFormat);
        const auto identity = SsdpDeviceIdentity::build("PC-1", "", settings);
        ASSERT_TRUE(identity.stableDeviceId.startsWith("persisted-fallback|"));
        // The prefix "persisted-fallback|" has 19 characters, and the UUID follows as 16 raw
        // bytes, not as its 36 character text. The stable id is therefore binary data of 35 bytes.
        EXPECT_EQ(identity.stableDeviceId.size(), 19 + 16);
        const QUuid stored =
            QUuid::fromString(settings.value(SsdpDeviceIdentity::kUuidSettingsKey).toString());
        ASSERT_FALSE(stored.isNull());
        // toRfc4122() gives the bytes in network order, so the id does not depend on the byte
        // order of the machine.
        EXPECT_EQ(identity.stableDeviceId.mid(19), stored.toRfc4122());
        EXPECT_EQ(identity.deviceUuid,
                  pythonUuid5("Morvane.AndroidWireless|" + identity.stableDeviceId));
        first = identity.deviceUuid;
    }
    {
        QSettings settings(path, QSettings::IniFormat);
        // The stored UUID is found again, so the device keeps its identity across runs even
        // without a machine id.
        EXPECT_EQ(SsdpDeviceIdentity::build("PC-1", "", settings).deviceUuid, first);
        // A damaged value is replaced by a new stored UUID.
        settings.setValue(SsdpDeviceIdentity::kUuidSettingsKey, "not-a-uuid");
        const auto replaced = SsdpDeviceIdentity::build("PC-1", "", settings);
        EXPECT_NE(replaced.deviceUuid, first);
        EXPECT_FALSE(
            QUuid::fromString(settings.value(SsdpDeviceIdentity::kUuidSettingsKey).toString())
                .isNull());
    }
    // A store that cannot be written: a UUID for this run anyway.
    QFile blocker(dir.path() + "/file");
    // A plain file now stands where the settings path needs a directory. This blocks the write
    // even for root, whom missing permissions would not stop.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings broken(dir.path() + "/file/sub/store.ini", QSettings::IniFormat);
    const auto once = SsdpDeviceIdentity::build("PC-1", "", broken);
    EXPECT_TRUE(once.stableDeviceId.startsWith("persisted-fallback|"));
    EXPECT_FALSE(once.deviceUuid.isEmpty());
}

TEST(SsdpIdentityTest, LanAddressChoice) {
    // Builds an interface that is always up and running, so the cases below differ only in
    // multicast, loopback and addresses.
    auto iface = [](const char* name, bool multicast, bool loopback, QList<QHostAddress> a) {
        SsdpInterfaceInfo info;
        info.name = name;
        info.humanName = QString(name) + " (LAN)";
        info.up = info.running = true;
        info.multicast = multicast;
        info.loopback = loopback;
        info.addresses = a;
        return info;
    };
    const QHostAddress a10("10.0.0.5"), a192("192.168.1.20"), lo("127.0.0.1"), v6("fe80::1");
    struct Case {
        const char* name;
        QList<SsdpInterfaceInfo> interfaces;
        QList<QHostAddress> all;
        QString address;
        QString interfaceName;
    };
    const Case cases[] = {
        {"192.168 preferred",
         {iface("eth0", true, false, {v6, a10, a192})},
         {a10, a192},
         "192.168.1.20",
         "eth0 (LAN)"},
        {"only 10.x: fallback", {iface("eth0", true, false, {a10})}, {lo, a10}, "10.0.0.5", ""},
        {"no multicast interface",
         {iface("eth0", false, false, {a192})},
         {a192},
         "192.168.1.20",
         ""},
        {"loopback only", {iface("lo", true, true, {lo})}, {lo}, "127.0.0.1", ""},
        {"nothing at all", {}, {}, "127.0.0.1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chosen = receivers::chooseSsdpLanAddress(c.interfaces, c.all);
        EXPECT_EQ(chosen.address.toString(), c.address);
        EXPECT_EQ(chosen.interfaceName, c.interfaceName);
    }
}

// The device on loopback: unicast searches and the description server.
TEST(SsdpDeviceTest, AnswersSearchesAndServesItsDescription) {
    ensureApp();
    SsdpDeviceIdentity identity;
    // The markup characters in the name are there to check the escaping in the description further
    // down.
    identity.friendlyName = "Morvane-<A&B>";
    identity.deviceUuid = "6f1c2b8a-0000-5000-8000-000000000001";
    receivers::SsdpMediaRendererDevice::Options options;
    // Port 0 lets the system pick free ports, so the test does not collide with a running beacon
    // or another SSDP program. The real ports are read back from the device.
    options.ssdpPort = 0;
    options.httpPort = 0;
    options.presentationUrl = "http://127.0.0.1:10186/";
    receivers::SsdpMediaRendererDevice device(identity, options);
    ASSERT_EQ(device.startEngine(), receivers::SsdpMediaRendererDevice::Result::Ok);
    ASSERT_EQ(device.addDevice(), receivers::SsdpMediaRendererDevice::Result::Ok);
    ASSERT_NE(device.ssdpPort(), 0);

    QUdpSocket searcher;
    ASSERT_TRUE(searcher.bind(QHostAddress::LocalHost, 0));
    // Sends one request and returns every reply. The device lives in this same thread, so it can
    // only answer while processEvents() runs. The window is always waited out in full, because a
    // case that expects no reply, or exactly one, has to notice a surplus reply as well.
    auto search = [&](const QByteArray& request) {
        searcher.writeDatagram(request, QHostAddress::LocalHost, device.ssdpPort());
        QList<QByteArray> replies;
        // Replies are sent at once; collect what arrives in a short window.
        const qint64 end = QDateTime::currentMSecsSinceEpoch() + 300;
        while (QDateTime::currentMSecsSinceEpoch() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            while (searcher.hasPendingDatagrams()) {
                replies.append(searcher.receiveDatagram().data());
            }
        }
        return replies;
    };
    // The second argument replaces the MAN value, quotes included, so that a case can send a wrong
    // one.
    auto msearch = [](const char* st, const char* man = "\"ssdp:discover\"") {
        return QByteArray("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: ") + man +
               "\r\nMX: 1\r\nST: " + st + "\r\n\r\n";
    };
    struct Case {
        const char* name;
        QByteArray request;
        int replies;
    };
    const QByteArray uuidSt = "uuid:" + identity.deviceUuid.toLatin1();
    // The device has three targets, hence three replies to ssdp:all and one to each exact target.
    // The oversized case starts with a complete, valid search, so only its length can be the
    // reason for silence. The case named "no MAN" does send the header, but with another value.
    const Case cases[] = {
        {"all", msearch("ssdp:all"), 3},
        {"root device", msearch("upnp:rootdevice"), 1},
        {"media renderer", msearch("urn:schemas-upnp-org:device:MediaRenderer:1"), 1},
        {"its uuid", msearch(uuidSt.constData()), 1},
        {"another type", msearch("urn:schemas-upnp-org:device:MediaServer:1"), 0},
        {"no MAN", msearch("ssdp:all", "\"ssdp:nothing\""), 0},
        {"oversized", msearch("ssdp:all") + QByteArray(3000, 'x'), 0},
        {"garbage", QByteArray(100, '\xff'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto replies = search(c.request);
        // Stops at a wrong count, since the checks on the single replies would say little after
        // that.
        ASSERT_EQ(replies.size(), c.replies);
        for (const QByteArray& reply : replies) {
            EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n"));
            EXPECT_TRUE(reply.contains("CACHE-CONTROL: max-age=22\r\n"));
            // This matches all three targets, because each USN begins with the uuid.
            EXPECT_TRUE(reply.contains("USN: " + uuidSt));
            EXPECT_TRUE(reply.contains("LOCATION: http://"));
        }
    }

    // Sends raw bytes and reads until the server closes the connection or 5 seconds have passed.
    // The short turns alternate between the event loop, which drives the server side, and this
    // blocking socket; one long wait on the socket would keep the server from running. The last
    // readAll() picks up bytes that arrived together with the close.
    auto get = [&](const QByteArray& request) {
        QTcpSocket http;
        http.connectToHost(QHostAddress::LocalHost, device.httpPort());
        EXPECT_TRUE(http.waitForConnected(3000));
        http.write(request);
        QByteArray reply;
        const qint64 end = QDateTime::currentMSecsSinceEpoch() + 5000;
        while (http.state() == QAbstractSocket::ConnectedState &&
               QDateTime::currentMSecsSinceEpoch() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            http.waitForReadyRead(10);
            reply += http.readAll();
        }
        return reply + http.readAll();
    };
    const QByteArray description = get("GET /description.xml HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(description.startsWith("HTTP/1.1 200 OK"));
    EXPECT_TRUE(description.contains("<friendlyName>Morvane-&lt;A&amp;B&gt;</friendlyName>"));
    EXPECT_TRUE(description.contains("<UDN>" + uuidSt + "</UDN>"));
    EXPECT_TRUE(description.contains("<manufacturer>Orvanta</manufacturer>"));
    EXPECT_TRUE(description.contains("<modelName>Morvane Wifi Casting</modelName>"));
    EXPECT_TRUE(description.contains("<presentationURL>http://127.0.0.1:10186/</presentationURL>"));
    EXPECT_TRUE(get("GET /other HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 404"));
    // An endless request line is cut off.
    EXPECT_EQ(get(QByteArray(20000, 'A')), QByteArray());
}

// The whole beacon inside a network namespace of its own, found by GSSDP.
TEST(SsdpNamespaceTest, GssdpClientFindsTheBeacon) {
    ensureApp();
    // A trial run with a harmless command tells a missing privilege apart from a broken beacon. It
    // fails rather than skips, so an unsuitable machine cannot look like a pass.
    if (QProcess::execute("unshare", {"--net", "--uts", "true"}) != 0) {
        GTEST_FAIL() << "network namespaces cannot be created here (needs root)";
    }
    if (QProcess::execute("/usr/bin/python3",
                          {"-c", "import gi; gi.require_version('GSSDP','1.6')"}) != 0) {
        GTEST_FAIL() << "the GSSDP introspection data (gir1.2-gssdp-1.6) is not installed";
    }
    const QString bin = QCoreApplication::applicationDirPath();
    const QString script =
        "set -e\n"
        "hostname PC-1\n"
        "ip link set lo up\n"
        "ip link add d0 type veth peer name d1\n"
        "ip addr add 10.0.0.5/24 dev d0\n"
        "ip addr add 192.168.77.5/24 dev d0\n"
        "ip link set d1 up\n"
        "ip link set d0 up\n"
        "ip route add 239.0.0.0/8 dev d0\n"
        "exec /usr/bin/python3 \"$0\" \"$1\" 3 d0\n";
    QProcess probe;
    probe.start("unshare", {"--net", "--uts", "sh", "-c", script, bin + "/ssdp_probe.py",
                            bin + "/ssdp_beacon_runner"});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QByteArray out = probe.readAllStandardOutput();
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    // Output that is not JSON gives an empty object, and the next check then prints the raw text.
    const QJsonObject result = QJsonDocument::fromJson(out).object();
    ASSERT_FALSE(result.isEmpty()) << out.toStdString();
    EXPECT_EQ(result.value("beacon_exit").toInt(), 0)
        << result.value("beacon_log").toString().toStdString();

    // The expected identity, computed apart from our code.
    QFile machineIdFile("/etc/machine-id");
    ASSERT_TRUE(machineIdFile.open(QIODevice::ReadOnly));
    const QByteArray machineId = machineIdFile.readAll().trimmed();
    const QString uuid = pythonUuid5("Morvane.AndroidWireless|machine|" + machineId);
    ASSERT_FALSE(uuid.isEmpty());

    const QJsonArray found = result.value("found").toArray();
    ASSERT_FALSE(found.isEmpty()) << out.toStdString();
    EXPECT_EQ(found[0].toObject().value("usn").toString(),
              "uuid:" + uuid + "::urn:schemas-upnp-org:device:MediaRenderer:1");
    const QString description = result.value("description").toString();
    EXPECT_TRUE(description.contains("<friendlyName>Morvane-PC-1</friendlyName>"))
        << description.toStdString();
    EXPECT_TRUE(description.contains("<UDN>uuid:" + uuid + "</UDN>"));
    EXPECT_TRUE(description.contains("<manufacturer>Orvanta</manufacturer>"));
    EXPECT_TRUE(description.contains("<modelName>Morvane Wifi Casting</modelName>"));
    EXPECT_TRUE(
        description.contains("<presentationURL>http://192.168.77.5:10186/</presentationURL>"));

    // Announcements: bye-bye before the first alive, the 22 s lease, and
    // bye-bye again when the beacon ends.
    const QJsonArray notify = result.value("notify").toArray();
    // One usable interface, d0, times three targets times three rounds (bye-bye, alive, bye-bye)
    // makes 9. d1 has no IPv4 address and sends nothing.
    ASSERT_GE(notify.size(), 9);
    EXPECT_EQ(notify.first().toObject().value("NTS").toString(), "ssdp:byebye");
    EXPECT_EQ(notify.last().toObject().value("NTS").toString(), "ssdp:byebye");
    // Without this flag the loop would pass when no alive notice was captured at all.
    bool sawAlive = false;
    for (const auto& n : notify) {
        const QJsonObject o = n.toObject();
        if (o.value("NTS").toString() == "ssdp:alive") {
            sawAlive = true;
            EXPECT_EQ(o.value("CACHE-CONTROL").toString(), "max-age=22");
            EXPECT_TRUE(o.value("USN").toString().startsWith("uuid:" + uuid));
        }
    }
    EXPECT_TRUE(sawAlive);
    EXPECT_FALSE(result.value("unavailable").toArray().isEmpty());
    const QString log = result.value("beacon_log").toString();
    // This matches the beacon's Chinese log text literally, so rewording that message breaks the
    // test.
    EXPECT_TRUE(log.contains("[SSDP] 选中网卡:")) << log.toStdString();
    EXPECT_TRUE(log.contains("192.168.77.5"));
    EXPECT_TRUE(log.contains(uuid));
}

}  // namespace
