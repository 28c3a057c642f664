#pragma once

#include <atomic>

#include <QObject>

#include "receivers/ssdp/SsdpMediaRendererDevice.h"

// The Android Wi-Fi discovery beacon: while the receivers are enabled it
// keeps one media-renderer device announced on the local network, whose
// presentation URL carries this computer's LAN address and the audio port,
// so the companion phone app finds the PC and connects to the video and
// audio servers.
//
// Threads: created by the main window and moved to a QThread of its own;
// startSsdp() runs there (on QThread::started) and returns only when the
// quitting flag is set (it looks once a second, serving the device's
// sockets in between, and at once when its thread is told to quit after
// the flag was raised), then emits finishSsdpSig. The flag is written by
// the GUI thread.
namespace receivers {

class OzraJoinSsdp : public QObject {
    Q_OBJECT

public:
    struct Ports {
        quint16 ssdp = 1900;
        quint16 http = 10187;
        quint16 video = 3299;
        quint16 audio = 10186;
    };

    // `quitting`: the program's appQuitting flag; must outlive the beacon.
    explicit OzraJoinSsdp(const std::atomic<bool>& quitting, QObject* parent = nullptr);
    OzraJoinSsdp(const std::atomic<bool>& quitting, Ports ports, QObject* parent = nullptr);

signals:
    void finishSsdpSig();

public slots:
    void startSsdp();

private:
    const std::atomic<bool>& quitting_;
    const Ports ports_;
};

}  // namespace receivers
