#pragma once

#include <QObject>

// The AirPlay receiver's worker. The main window creates it (GUI thread),
// moves it to a thread of its own and connects the thread's started signal
// to startReceiver(), which starts, in this order, the service registration
// client, the AirPlay server and the service registration; the destructor
// undoes them in the reverse order. The hub's stopAirPlaySig reaches
// onstopAirPlay() on the worker's thread, which asks the thread to quit
// (TerminateAppleWifiSig, connected by the main window to the thread's quit)
// once it has stopped the server and withdrawn the services.
//
// The constructor fixes the receiver's identity (LAN address, adapter, device
// id, server name) and re-arms the AirPlay video decoder slot. Everything the
// server reports arrives at the handlers of AirplayFrontEnd.h on the server's
// own threads. Only one receiver exists per process.
//
// Threads: constructor on the GUI thread; startReceiver, onstopAirPlay and
// the destructor on the worker's thread.
class AppleWifiCastSorvo : public QObject {
    Q_OBJECT

public:
    AppleWifiCastSorvo();
    ~AppleWifiCastSorvo() override;
    AppleWifiCastSorvo(const AppleWifiCastSorvo&) = delete;
    AppleWifiCastSorvo& operator=(const AppleWifiCastSorvo&) = delete;
    AppleWifiCastSorvo(AppleWifiCastSorvo&&) = delete;
    AppleWifiCastSorvo& operator=(AppleWifiCastSorvo&&) = delete;

    // Starts registration and server; on a failure it logs, undoes what it
    // started and leaves the worker idle until it is stopped.
    void startReceiver();

signals:
    void TerminateAppleWifiSig();

public slots:
    void onstopAirPlay();
};
