#pragma once

#include <stop_token>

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
// bounded (kBusCallTimeoutMs), and a service that hangs makes a chain of
// them (several seconds with a few connections): the program asks from a
// thread of its own (WifiNameWatch). Once `stop` is requested no further
// call is made, and "" comes back as soon as the call under way ends.
namespace platform {

QString connectedWifiName(std::stop_token stop = {});
// With NetworkManager looked for on `bus` (the system bus in the program).
QString connectedWifiName(const QDBusConnection& bus, std::stop_token stop = {});
// Step 1 alone.
QString networkManagerWifiName(const QDBusConnection& bus, std::stop_token stop = {});
// Step 2 alone.
QString kernelWifiName();

inline constexpr int kBusCallTimeoutMs = 500;

}  // namespace platform
