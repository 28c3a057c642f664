#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

class OzraIntermidate;
class apple_cable_manager;

// The main window's side of the iPhone cable: the start of a session thread
// (one at a time; whoever finds a phone calls the direct start, the device
// watching as well as the tests), the end of a cast when that thread ends,
// the cable's share of the cast-state reset, and its stop at the final
// shutdown.
//
// A session runs in an apple_cable_manager moved to a QThread of its own
// (no parents; both delete themselves when the thread finishes). The thread
// ends when the session does; if a cable cast was showing, the cast ends
// with it (castStopRequested, hub stopCastSig).
//
// Threads: GUI thread only.
class AppleCableControl : public QObject {
    Q_OBJECT

public:
    explicit AppleCableControl(OzraIntermidate* hub, QObject* parent = nullptr);
    // Stops a running session and waits for its thread.
    ~AppleCableControl() override;

    // The program started before the phone is opened ("" for none).
    void setCompanionProgram(QString path) { companionProgram_ = std::move(path); }
    const QString& companionProgram() const { return companionProgram_; }

    // The direct start: a session thread for the iPhone on the cable, unless
    // one runs ("Apple USB receive thread is already running"). Sets
    // cableSessionPending. True when a thread was started.
    bool startAppleUsbDataTransferThread();

    // Final shutdown: asks a running session to end (castStopRequested; it
    // quits its thread within one read); true while the thread still runs,
    // whose end is announced by threadFinished().
    bool stopForShutdown();
    bool threadRunning() const;
    QThread* sessionThread() const { return thread_.data(); }

    // The cable's share of the cast-state reset: its stream counter and
    // reconfiguration flag back to their idle values.
    static void resetCastState();

signals:
    // The session thread ended (after the cast ended, when one showed).
    void threadFinished();
    // The session could not open the iPhone because another program holds
    // it (emitted before threadFinished).
    void sessionRefusedBusy();

private:
    void onThreadFinished(QThread* thread, bool phoneHeldElsewhere);

    OzraIntermidate* hub_;
    QString companionProgram_;
    QPointer<apple_cable_manager> manager_;
    QPointer<QThread> thread_;
};
