#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUuid>

class QSettings;

// Identity of the Android Wi-Fi discovery device and the choice of the LAN
// address it announces. Pure functions over their inputs (the settings
// store is passed in), so tests give them any machine id, host name,
// interface list or store.
//
// Threads: any thread; a QSettings object is used by one thread at a time.
namespace receivers {

struct SsdpDeviceIdentity {
    static constexpr const char* kNamespace = "{095f6a21-4da6-4e40-9b43-37bec4fda3b3}";
    static constexpr const char* kUuidSettingsKey = "AndroidWireless/StableDeviceUuid";
    static constexpr const char* kManufacturer = "Orvanta";
    static constexpr const char* kModelName = "Morvane Wifi Casting";

    QString friendlyName;
    QByteArray stableDeviceId;
    QString deviceUuid;  // without braces

    // "Morvane-" + host name, or "Morvane" for an empty host name.
    static QString friendlyNameFor(const QString& hostName);
    // "machine|" + machine id; without one, "persisted-fallback|" + the 16
    // bytes of the UUID kept in `settings` (created and stored when missing
    // or invalid; a store that cannot be written still yields a UUID for
    // this run, with a warning).
    static QByteArray stableDeviceIdFor(const QByteArray& machineId, QSettings& settings);
    // UUID version 5 in kNamespace over "Morvane.AndroidWireless|" + id.
    static QUuid deviceUuidFor(const QByteArray& stableDeviceId);

    // The identity of this computer: its host name, its machine id and the
    // per-user native settings store of "Orvanta"/"Morvane".
    static SsdpDeviceIdentity forThisComputer();
    static SsdpDeviceIdentity build(const QString& hostName, const QByteArray& machineId,
                                    QSettings& settings);
};

// One network interface as the address choice sees it.
struct SsdpInterfaceInfo {
    QString name;
    QString humanName;
    int index = 0;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool multicast = false;
    QList<QHostAddress> addresses;

    static QList<SsdpInterfaceInfo> fromSystem();
};

struct SsdpLanAddress {
    QHostAddress address;
    QString interfaceName;  // empty: chosen from the host's address list
};

// The first "192.168." IPv4 address of an up, running, multicast, non-
// loopback interface; else the first IPv4 address other than 127.0.0.1 in
// `allAddresses`; else 127.0.0.1 (with a warning). Logs the choice.
SsdpLanAddress chooseSsdpLanAddress(const QList<SsdpInterfaceInfo>& interfaces,
                                    const QList<QHostAddress>& allAddresses);

}  // namespace receivers
