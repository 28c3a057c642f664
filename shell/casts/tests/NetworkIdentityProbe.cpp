// Prints what the main window's network rows would show on this computer:
//   wired=<address>
//   wireless=<address>
//   wifi=<network name>
#include <cstdio>

#include <QCoreApplication>

#include "shell/casts/CastReceiverControl.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString wifi = CastReceiverControl::currentWifiName();
    std::printf(
        "wired=%s\nwireless=%s\nwifi=%s\n", CastReceiverControl::LocalIP(true).toUtf8().constData(),
        CastReceiverControl::LocalIP(false).toUtf8().constData(), wifi.toUtf8().constData());
    return 0;
}
