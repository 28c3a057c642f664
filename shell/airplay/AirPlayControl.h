#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QThread>

#include "airplay/frontend/AirplayFrontEnd.h"

class AppleWifiCastSorvo;
class OzraIntermidate;

namespace shell {

// The main window's side of the AirPlay receiver: its start (the responder
// host first, then the worker on a thread of its own), its restart after a
// lost connection or a settings change (the old worker is stopped, the new
// one starts 3000 ms after the old thread finished), the AirPlay step of the
// orderly stop while quitting, and the AirPlay share of the cast-session
// reset. Every callback from an older worker or an older restart compares the
// generation and does nothing when it changed.
//
// Threads: GUI thread only. The worker runs on its own thread and talks back
// through the hub and the thread's finished signal.
class AirPlayControl : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // Ensures the responder host runs; the receiver starts only after true.
        std::function<bool()> startResponderHost;
        // The staged shutdown's stage two has begun.
        std::function<bool()> shutdownInProgress;
        std::string responderPipe = "morvanednsresponder";
    };

    AirPlayControl(OzraIntermidate* hub, Hooks hooks, QObject* parent = nullptr);
    ~AirPlayControl() override;
    AirPlayControl(const AirPlayControl&) = delete;
    AirPlayControl& operator=(const AirPlayControl&) = delete;
    AirPlayControl(AirPlayControl&&) = delete;
    AirPlayControl& operator=(AirPlayControl&&) = delete;

    void setPorts(const airplay::AirplayPorts& ports) { ports_ = ports; }
    // Tests shorten the pause before a restarted receiver starts.
    void setRestartDelayMs(int ms) { restartDelayMs_ = ms; }

    // Hub startAirPlaySig (and the restart's single shot).
    void onStartAirPlay();
    // Hub restartAirPlaySig.
    void onRestartAirPlay();
    // The AirPlay step of the receivers' stop while quitting: generation
    // advanced, restart dropped, "QUIT" to the responder pipe, the worker
    // asked to stop and its thread to quit.
    void stopForShutdown();
    // The AirPlay share of the cast-session reset.
    static void resetCastState();

    // The worker's thread while it exists and has not finished.
    QThread* runningThread() const;
    std::uint64_t airPlayGeneration() const { return airPlayGeneration_; }
    bool airPlayRestartPending() const { return airPlayRestartPending_; }
    int workersStarted() const { return workersStarted_; }

private:
    void armRestart(std::uint64_t generation);

    // The main window deletes its hub before its children, this control
    // among them: a hub that is gone reads as none.
    QPointer<OzraIntermidate> hub_;
    Hooks hooks_;
    airplay::AirplayPorts ports_;
    int restartDelayMs_ = 3000;
    std::uint64_t airPlayGeneration_ = 0;
    bool airPlayRestartPending_ = false;
    int workersStarted_ = 0;
    QPointer<AppleWifiCastSorvo> airPlayWorker_;
    QPointer<QThread> airPlayThread_;
};

}  // namespace shell
