#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

#include "shell/devicenodes/HostRestartRule.h"

class QProcess;

namespace shell {

// The processes that put the virtual camera and the virtual microphone and
// speaker into the desktop's device lists (PipeWire nodes):
// "morvane_camera_node" and "morvane_audio_host publish", beside the
// program. Started when a PipeWire daemon answers (without one: one log
// line, nothing else changes); each is tied to the program's life (a death
// signal) and ended at shutdown.
//
// A host that ends is started again by HostRestartRule (1 s, doubling up to
// 30 s while it keeps dying within a minute, 1 s again after a minute of
// life); each death with its wait is logged. A host that cannot be started
// at all is reported once and tried again by the same rule. A host that
// finds the nodes already published for this user (a second program of the
// same user) ends by itself and is given up, logged. At most one process
// of each host runs at any time: a new one is started only after the last
// one ended.
//
// Threads: the GUI thread (the thread that starts the hosts must live as
// long as they may: the death signal follows it).
class DeviceNodeHosts : public QObject {
    Q_OBJECT
public:
    // The time the restart rule and the shutdown grace go by: a monotonic
    // now in milliseconds and a one-shot timer. The program's is the
    // system's; a test gives its own to check the rule without waiting.
    struct Clock {
        std::function<std::int64_t()> nowMs;
        // Runs `action` on this thread after `delayMs` (never from inside
        // the call).
        std::function<void(std::int64_t delayMs, std::function<void()> action)> after;
    };

    explicit DeviceNodeHosts(QString applicationFolder, QObject* parent = nullptr);
    DeviceNodeHosts(QString applicationFolder, Clock clock, QObject* parent = nullptr);
    // Kills what still runs (a host the shutdown already asked to end is
    // normally gone by then).
    ~DeviceNodeHosts() override;

    // True when a daemon answered and the hosts were started (once; later
    // calls change nothing).
    bool start();
    // Asks the hosts to end (termination signal) and returns at once;
    // restarts stop. A host still running after `graceMs` is killed.
    // stopped() follows once none runs.
    void stop(int graceMs = 3000);
    // True while a host process runs, also one ending after stop(), until
    // stopped() was emitted.
    bool running() const;

signals:
    // After stop(): the last host process ended (never emitted from inside
    // stop()).
    void stopped();

private:
    struct Host {
        QString label;
        QString program;
        QStringList arguments;
        int alreadyPublishedExitCode = 0;
        QProcess* process = nullptr;
        HostRestartRule rule;
        std::int64_t startedAtMs = 0;
        // Bumped whenever a scheduled start is no longer wanted.
        std::uint64_t generation = 0;
        bool startFailureReported = false;
    };
    void launch(Host& host);
    void onStarted(Host& host, QProcess* process);
    void onFailedToStart(Host& host, QProcess* process);
    void onFinished(Host& host, QProcess* process, int exitCode, bool crashed);
    // Starts `host` again after the rule's wait; returns the wait.
    std::int64_t scheduleRestart(Host& host);
    void killStragglers(std::uint64_t stopGeneration);
    void giveUpWaiting(std::uint64_t stopGeneration);

    const QString applicationFolder_;
    Clock clock_;
    std::array<Host, 2> hosts_;
    bool started_ = false;
    bool stopping_ = false;
    bool stoppedSignalled_ = false;
    std::uint64_t stopGeneration_ = 0;
};

}  // namespace shell
