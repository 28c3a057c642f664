/*
 * Derives a device name and a UUID that stay the same between runs as long as their sources do,
 * and picks the IPv4 address to announce. build() chains the steps: the machine id or a stored
 * UUID becomes the stable id, and the device UUID is hashed from that. The address choice works on
 * plain interface records, filled by fromSystem(), in two passes with a last resort.
 */
#include "receivers/ssdp/SsdpDeviceIdentity.h"

#include <QDebug>
#include <QNetworkInterface>
#include <QSettings>
#include <QSysInfo>

namespace receivers {

QString SsdpDeviceIdentity::friendlyNameFor(const QString& hostName) {
    return hostName.isEmpty() ? QStringLiteral("Morvane") : QStringLiteral("Morvane-") + hostName;
}

// With a machine id the settings are neither read nor written. The differing prefixes keep ids
// from the two sources distinct.
QByteArray SsdpDeviceIdentity::stableDeviceIdFor(const QByteArray& machineId, QSettings& settings) {
    if (!machineId.isEmpty()) {
        return QByteArrayLiteral("machine|") + machineId;
    }
    QUuid uuid = QUuid::fromString(settings.value(QLatin1String(kUuidSettingsKey)).toString());
    // A missing value and an unparsable one both give a null UUID, so either leads to a new one.
    if (uuid.isNull()) {
        uuid = QUuid::createUuid();
        settings.setValue(QLatin1String(kUuidSettingsKey), uuid.toString(QUuid::WithoutBraces));
        // sync() forces the write now, so that status() can report its failure.
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            qWarning().noquote() << "[SSDP] 无法持久化安卓无线设备UUID，本次运行仍使用临时唯一UUID";
        }
    }
    return QByteArrayLiteral("persisted-fallback|") + uuid.toRfc4122();
}

// A version 5 UUID is a hash of its input, so the same id gives the same UUID on every run.
// Changing the namespace or the prefix would make every computer appear as a new device.
QUuid SsdpDeviceIdentity::deviceUuidFor(const QByteArray& stableDeviceId) {
    return QUuid::createUuidV5(QUuid::fromString(QLatin1String(kNamespace)),
                               QByteArrayLiteral("Morvane.AndroidWireless|") + stableDeviceId);
}

SsdpDeviceIdentity SsdpDeviceIdentity::build(const QString& hostName, const QByteArray& machineId,
                                             QSettings& settings) {
    SsdpDeviceIdentity identity;
    identity.friendlyName = friendlyNameFor(hostName);
    identity.stableDeviceId = stableDeviceIdFor(machineId, settings);
    identity.deviceUuid = deviceUuidFor(identity.stableDeviceId).toString(QUuid::WithoutBraces);
    return identity;
}

SsdpDeviceIdentity SsdpDeviceIdentity::forThisComputer() {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvanta"),
                       QStringLiteral("Morvane"));
    return build(QSysInfo::machineHostName(), QSysInfo::machineUniqueId(), settings);
}

QList<SsdpInterfaceInfo> SsdpInterfaceInfo::fromSystem() {
    QList<SsdpInterfaceInfo> out;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        SsdpInterfaceInfo info;
        info.name = iface.name();
        info.humanName = iface.humanReadableName();
        info.index = iface.index();
        const auto flags = iface.flags();
        info.up = flags.testFlag(QNetworkInterface::IsUp);
        info.running = flags.testFlag(QNetworkInterface::IsRunning);
        info.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        info.multicast = flags.testFlag(QNetworkInterface::CanMulticast);
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            info.addresses.append(entry.ip());
        }
        out.append(info);
    }
    return out;
}

// List order decides among several matches. A host whose only LAN address starts with "10." fails
// the prefix test in the first pass and gets that address from the second.
SsdpLanAddress chooseSsdpLanAddress(const QList<SsdpInterfaceInfo>& interfaces,
                                    const QList<QHostAddress>& allAddresses) {
    const QHostAddress localhost(QHostAddress::LocalHost);
    for (const SsdpInterfaceInfo& iface : interfaces) {
        if (!iface.up || !iface.running || iface.loopback || !iface.multicast) {
            continue;
        }
        for (const QHostAddress& address : iface.addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol && address != localhost &&
                address.toString().startsWith(QLatin1String("192.168."))) {
                SsdpLanAddress chosen{address,
                                      iface.humanName.isEmpty() ? iface.name : iface.humanName};
                qInfo().noquote() << "[SSDP] 选中网卡:" << chosen.interfaceName
                                  << " 绑定IP:" << address.toString();
                return chosen;
            }
        }
    }
    // This pass sees no interface flags, so it can return an address of an interface skipped
    // above. The name stays empty because the list carries addresses only.
    for (const QHostAddress& address : allAddresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address != localhost) {
            qInfo().noquote() << "[SSDP] 选中IP:" << address.toString();
            return SsdpLanAddress{address, QString()};
        }
    }
    qWarning().noquote() << "[SSDP] 未找到可用 IPv4 地址，SSDP 可能不可用";
    qInfo().noquote() << "[SSDP] 选中IP:" << localhost.toString();
    // The result thus holds an address in every case, even with both lists empty.
    return SsdpLanAddress{localhost, QString()};
}

}  // namespace receivers
