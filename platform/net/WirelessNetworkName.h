#pragma once

#include <QString>

class QDBusConnection;

// The name (SSID) of the Wi-Fi network the computer is connected to, as the
// system tells it, without starting any program:
//   1. NetworkManager over D-Bus: its primary connection when that is a
//      wireless one, else the first activated wireless connection; the
//      access point's SSID, or the connection's name when the access point
//      does not say;
//   2. otherwise the kernel: the SSID each wireless interface reports
//      (SIOCGIWESSID), in /sys/class/net order.
// "" when neither knows one (no Wi-Fi, not connected, no such service).
//
// Threads: any thread that may make blocking D-Bus calls; every call is
// bounded (kBusCallTimeoutMs).
namespace platform {

QString connectedWifiName();
// With NetworkManager looked for on `bus` (the system bus in the program).
QString connectedWifiName(const QDBusConnection& bus);
// Step 1 alone.
QString networkManagerWifiName(const QDBusConnection& bus);
// Step 2 alone.
QString kernelWifiName();

inline constexpr int kBusCallTimeoutMs = 500;

}  // namespace platform
