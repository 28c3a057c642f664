/*
 * Finds the Wi-Fi name in two steps: NetworkManager's properties read over D-Bus, then the
 * wireless ioctl on the kernel's interfaces. An empty value stands for every kind of failure, so a
 * call that fails, times out or is skipped after a stop request simply leads to the next
 * candidate. All D-Bus reads go through property(), which is where the stop token and the time-out
 * take effect.
 */
#include "platform/net/WirelessNetworkName.h"

#include <algorithm>
#include <cstring>

#include <linux/wireless.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QVariant>

namespace platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kActive = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kAccessPoint = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
constexpr unsigned kActivated = 2;  // NM_ACTIVE_CONNECTION_STATE_ACTIVATED

// One property through org.freedesktop.DBus.Properties.Get; invalid when
// the call fails or times out, or (without a call) once a stop is asked.
QVariant property(const QDBusConnection& bus, const std::stop_token& stop, const QString& path,
                  const QString& interface, const QString& name) {
    if (stop.stop_requested()) {
        return {};
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << name;
    // Blocks the calling thread until the reply or the time-out, so a stop request made meanwhile
    // is seen only before the next call.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kBusCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    // Get returns its value inside a D-Bus variant, which is taken off here.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// An invalid value, as from a failed call, gives an empty path.
QString objectPath(const QVariant& value) {
    return value.value<QDBusObjectPath>().path();
}

// Accepts both forms in which the list can come; a value of any other kind, an invalid one
// included, gives an empty list.
QList<QDBusObjectPath> objectPaths(const QVariant& value) {
    if (value.canConvert<QList<QDBusObjectPath>>()) {
        return value.value<QList<QDBusObjectPath>>();
    }
    // Some transports hand an array of paths over as its marshalled form.
    QList<QDBusObjectPath> paths;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() == QDBusArgument::ArrayType) {
        argument >> paths;
    }
    return paths;
}

// The SSID of an activated wireless connection; "" for any other.
QString wirelessNameOf(const QDBusConnection& bus, const std::stop_token& stop,
                       const QString& connection) {
    // "/" is how D-Bus, which has no empty object path, says that there is no object.
    if (connection.isEmpty() || connection == QLatin1String("/")) {
        return {};
    }
    // The type is asked first: for a wired connection that one call settles it, and the state is
    // not asked. A failed call gives an empty type or a state of 0, so the connection is passed
    // over.
    if (property(bus, stop, connection, kActive, QStringLiteral("Type")).toString() !=
            QLatin1String("802-11-wireless") ||
        property(bus, stop, connection, kActive, QStringLiteral("State")).toUInt() != kActivated) {
        return {};
    }
    // For a wireless connection the specific object is the access point in use.
    const QString accessPoint =
        objectPath(property(bus, stop, connection, kActive, QStringLiteral("SpecificObject")));
    if (!accessPoint.isEmpty() && accessPoint != QLatin1String("/")) {
        const QByteArray ssid =
            property(bus, stop, accessPoint, kAccessPoint, QStringLiteral("Ssid")).toByteArray();
        if (!ssid.isEmpty()) {
            return QString::fromUtf8(ssid);
        }
    }
    // The connection's own name, usually the SSID but free for the user to change, so it comes
    // last. After a stop request property() makes no call and this gives "".
    return property(bus, stop, connection, kActive, QStringLiteral("Id")).toString();
}

}  // namespace

QString networkManagerWifiName(const QDBusConnection& bus, std::stop_token stop) {
    if (!bus.isConnected()) {
        return {};
    }
    // The primary connection goes first so that, with several wireless ones active, the one
    // carrying the default route names the network.
    const QString primary = objectPath(
        property(bus, stop, kManagerPath, kService, QStringLiteral("PrimaryConnection")));
    if (QString name = wirelessNameOf(bus, stop, primary); !name.isEmpty()) {
        return name;
    }
    const QList<QDBusObjectPath> active = objectPaths(
        property(bus, stop, kManagerPath, kService, QStringLiteral("ActiveConnections")));
    for (const QDBusObjectPath& connection : active) {
        // Already asked above; asking again would repeat its calls, each of which may take the
        // full time-out. With a wired primary and one Wi-Fi connection, only the latter is asked
        // here.
        if (connection.path() == primary) {
            continue;
        }
        if (QString name = wirelessNameOf(bus, stop, connection.path()); !name.isEmpty()) {
            return name;
        }
    }
    return {};
}

QString kernelWifiName() {
    // Sorting by name makes the choice among several wireless interfaces repeatable.
    const QFileInfoList interfaces =
        QDir(QStringLiteral("/sys/class/net"))
            .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    int sock = -1;
    QString result;
    for (const QFileInfo& entry : interfaces) {
        if (!QFileInfo::exists(entry.filePath() + QStringLiteral("/wireless"))) {
            continue;
        }
        const QByteArray name = entry.fileName().toLocal8Bit();
        // The kernel's field has IFNAMSIZ bytes with the closing zero, so a name must be shorter;
        // request{} below supplies that zero.
        if (name.size() >= IFNAMSIZ) {
            continue;
        }
        // Opened for the first wireless interface and shared by the others; a computer without one
        // opens no socket. It carries no traffic and only gives ioctl() something to act on.
        if (sock < 0) {
            sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (sock < 0) {
                return {};
            }
        }
        char essid[IW_ESSID_MAX_SIZE + 1] = {};
        iwreq request{};
        std::memcpy(request.ifr_name, name.constData(), static_cast<std::size_t>(name.size()));
        request.u.essid.pointer = essid;
        // Goes in as the room in the buffer and comes back as the length of the SSID.
        request.u.essid.length = IW_ESSID_MAX_SIZE + 1;
        if (::ioctl(sock, SIOCGIWESSID, &request) == 0 && request.u.essid.length > 0) {
            // The reported length may be the full buffer size; cutting it to IW_ESSID_MAX_SIZE
            // leaves the last byte out of the name.
            const int length = std::min<int>(request.u.essid.length, IW_ESSID_MAX_SIZE);
            result = QString::fromUtf8(essid, length);
            // An interface with an empty name is not connected to a named network, so the search
            // goes on.
            if (!result.isEmpty()) {
                break;
            }
        }
    }
    if (sock >= 0) {
        ::close(sock);
    }
    return result;
}

QString connectedWifiName(const QDBusConnection& bus, std::stop_token stop) {
    if (QString name = networkManagerWifiName(bus, stop); !name.isEmpty()) {
        return name;
    }
    // An empty name may only mean that the stop cut step 1 short, so the kernel is not asked then.
    if (stop.stop_requested()) {
        return {};
    }
    return kernelWifiName();
}

QString connectedWifiName(std::stop_token stop) {
    return connectedWifiName(QDBusConnection::systemBus(), std::move(stop));
}

}  // namespace platform
