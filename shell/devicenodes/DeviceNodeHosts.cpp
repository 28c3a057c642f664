/*
 * Launches two helper processes beside the program, restarts them when they end and takes them
 * down at shutdown. start() goes through launch(); from there the QProcess signals lead to
 * onStarted(), onFailedToStart() or onFinished(), and the last two reach launch() again through
 * scheduleRestart() and the clock. Shutdown runs from stop() through killStragglers() to
 * giveUpWaiting(), with stopped() emitted by whichever of onFinished() and giveUpWaiting() comes
 * first. The clock offers no way to cancel an action, so queued ones carry a generation number and
 * do nothing once it is outdated.
 */
#include "shell/devicenodes/DeviceNodeHosts.h"

#include <csignal>
#include <memory>

#include <sys/prctl.h>

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include "platform/pipewire/PipeWireConnection.h"

namespace shell {

namespace {

// The hosts' own exit codes for "another process publishes these nodes".
constexpr int kCameraAlreadyPublished = 3;
constexpr int kSoundAlreadyPublished = 4;
// After the kill at the end of the grace: how long the shutdown still waits
// for a host the kernel has not ended yet.
constexpr int kAfterKillWaitMs = 2000;

}  // namespace

DeviceNodeHosts::DeviceNodeHosts(QString applicationFolder, QObject* parent)
    : DeviceNodeHosts(std::move(applicationFolder), Clock{}, parent) {
}

DeviceNodeHosts::DeviceNodeHosts(QString applicationFolder, Clock clock, QObject* parent)
    : QObject(parent), applicationFolder_(std::move(applicationFolder)), clock_(std::move(clock)) {
    if (!clock_.nowMs) {
        // Shared ownership keeps the one started timer alive for every copy of the function, so
        // all copies count from the same moment.
        auto elapsed = std::make_shared<QElapsedTimer>();
        elapsed->start();
        clock_.nowMs = [elapsed] { return static_cast<std::int64_t>(elapsed->elapsed()); };
    }
    if (!clock_.after) {
        clock_.after = [this](std::int64_t delayMs, std::function<void()> action) {
            // With `this` as context, Qt drops the action when this object is destroyed, so a
            // pending restart cannot reach a dead Host.
            QTimer::singleShot(static_cast<int>(delayMs), this, std::move(action));
        };
    }
    hosts_[0].label = QStringLiteral("camera node");
    hosts_[0].program = QDir(applicationFolder_).filePath(QStringLiteral("morvane_camera_node"));
    hosts_[0].alreadyPublishedExitCode = kCameraAlreadyPublished;
    hosts_[1].label = QStringLiteral("sound nodes");
    hosts_[1].program = QDir(applicationFolder_).filePath(QStringLiteral("morvane_audio_host"));
    hosts_[1].arguments = {QStringLiteral("publish")};
    hosts_[1].alreadyPublishedExitCode = kSoundAlreadyPublished;
}

DeviceNodeHosts::~DeviceNodeHosts() {
    stopping_ = true;
    ++stopGeneration_;
    for (Host& host : hosts_) {
        ++host.generation;
        QProcess* process = host.process;
        host.process = nullptr;
        if (process == nullptr) {
            continue;
        }
        // Has to come before the wait: waitForFinished() can emit finished(), which would run
        // onFinished() in the middle of destruction.
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            // A kill ends it at once; the wait only collects it.
            process->kill();
            process->waitForFinished(kAfterKillWaitMs);
        }
        delete process;
    }
}

bool DeviceNodeHosts::start() {
    if (started_) {
        return true;
    }
    // started_ stays false on this path, so a later call asks for the daemon again.
    if (!platform::pipewire::daemonAnswers()) {
        qInfo().noquote() << "[shell/devicenodes] no PipeWire daemon answers; the virtual camera "
                             "and microphone are not in the desktop's device lists";
        return false;
    }
    started_ = true;
    stopping_ = false;
    for (Host& host : hosts_) {
        launch(host);
    }
    return true;
}

void DeviceNodeHosts::launch(Host& host) {
    // A non-null process means the last one has not been reported as ended; this check keeps each
    // host at one process.
    if (stopping_ || host.process != nullptr) {
        return;
    }
    // Outdates a restart timer that may still be queued for this host.
    ++host.generation;
    auto* process = new QProcess(this);
    process->setProgram(host.program);
    process->setArguments(host.arguments);
    process->setWorkingDirectory(applicationFolder_);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardOutputFile(QProcess::nullDevice());
    // Ends with the program, also when the program is killed.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    const QString label = host.label;
    connect(process, &QProcess::readyReadStandardError, this, [process, label] {
        const QList<QByteArray> lines = process->readAllStandardError().split('\n');
        for (const QByteArray& line : lines) {
            if (!line.trimmed().isEmpty()) {
                qInfo().noquote() << "[shell/devicenodes]" << QString::fromUtf8(line.trimmed());
            }
        }
    });
    // The handlers keep a reference to the host, which stays valid because hosts_ is a fixed array
    // inside this object.
    connect(process, &QProcess::started, this,
            [this, &host, process] { onStarted(host, process); });
    connect(process, &QProcess::errorOccurred, this,
            [this, &host, process](QProcess::ProcessError error) {
                // Every other error comes with finished().
                if (error == QProcess::FailedToStart) {
                    onFailedToStart(host, process);
                }
            });
    connect(process, &QProcess::finished, this,
            [this, &host, process](int exitCode, QProcess::ExitStatus status) {
                onFinished(host, process, exitCode, status == QProcess::CrashExit);
            });
    // Set before start(): the handlers ignore a process that is not host.process, and a failure
    // may be reported from within start().
    host.process = process;
    host.startedAtMs = clock_.nowMs();
    process->start();
}

void DeviceNodeHosts::onStarted(Host& host, QProcess* process) {
    if (host.process != process) {
        return;
    }
    // A start that worked arms the warning again for the next series of failures.
    host.startFailureReported = false;
    qInfo().noquote() << "[shell/devicenodes]" << host.label << "host started, pid"
                      << process->processId();
}

void DeviceNodeHosts::onFailedToStart(Host& host, QProcess* process) {
    if (host.process != process) {
        return;
    }
    // No finished() follows a failed start, so the process is let go here. Deletion is deferred
    // because this runs inside one of its own signals, and errorString() is still read below.
    host.process = nullptr;
    process->deleteLater();
    if (stopping_) {
        return;
    }
    const std::int64_t wait = scheduleRestart(host);
    if (!host.startFailureReported) {
        host.startFailureReported = true;
        qWarning().noquote() << "[shell/devicenodes]" << host.label << "host cannot be started ("
                             << process->errorString() << "):" << host.program
                             << "; trying again in" << wait << "ms, then ever less often";
    }
}

void DeviceNodeHosts::onFinished(Host& host, QProcess* process, int exitCode, bool crashed) {
    if (host.process != process) {
        return;
    }
    // Cleared before running() is asked below, so that only the other host counts. When both end
    // after stop(), the first finds the other still running and stays silent, and the second emits
    // stopped().
    host.process = nullptr;
    process->deleteLater();
    if (stopping_) {
        qInfo().noquote() << "[shell/devicenodes]" << host.label << "host ended";
        if (!running() && !stoppedSignalled_) {
            stoppedSignalled_ = true;
            emit stopped();
        }
        return;
    }
    // After a crash the exit code holds the signal number, so a camera host killed by signal 3
    // must not pass for one that exited with 3.
    if (!crashed && exitCode == host.alreadyPublishedExitCode) {
        qInfo().noquote() << "[shell/devicenodes]" << host.label
                          << "already published by another program of this user; not restarted";
        return;
    }
    const std::int64_t wait = scheduleRestart(host);
    qWarning().noquote() << "[shell/devicenodes]" << host.label
                         << (crashed ? "host died; restarting in" : "host ended; restarting in")
                         << wait << "ms," << (crashed ? "signal" : "exit") << exitCode;
}

// The rule gets the time since launch(): a host that dies 5 ms after every start waits 1000, 2000,
// 4000, 8000, 16000 and then 30000 ms.
std::int64_t DeviceNodeHosts::scheduleRestart(Host& host) {
    const std::int64_t wait = host.rule.nextWait(host.startedAtMs, clock_.nowMs());
    const std::uint64_t generation = ++host.generation;
    clock_.after(wait, [this, &host, generation] {
        if (host.generation == generation) {
            launch(host);
        }
    });
    return wait;
}

void DeviceNodeHosts::stop(int graceMs) {
    if (stopping_) {
        return;
    }
    // Set before any host is asked to end, so that onFinished() takes the end as shutdown and
    // schedules no restart.
    stopping_ = true;
    const std::uint64_t stopGeneration = ++stopGeneration_;
    for (Host& host : hosts_) {
        // A start still waiting for its time is not made.
        ++host.generation;
        if (host.process != nullptr) {
            host.process->terminate();
        }
    }
    // With no host left there is nothing to kill later, and running() is already false when stop()
    // returns.
    if (running()) {
        clock_.after(graceMs, [this, stopGeneration] { killStragglers(stopGeneration); });
    }
}

void DeviceNodeHosts::killStragglers(std::uint64_t stopGeneration) {
    if (stopGeneration != stopGeneration_) {
        return;
    }
    bool killed = false;
    for (Host& host : hosts_) {
        if (host.process != nullptr && host.process->state() != QProcess::NotRunning) {
            qWarning().noquote() << "[shell/devicenodes]" << host.label
                                 << "host did not end when asked; killed";
            host.process->kill();
            killed = true;
        }
    }
    // With a grace of 3000 ms, giveUpWaiting() comes 5000 ms after stop(). If all ended in time,
    // no second timer is needed.
    if (killed) {
        clock_.after(kAfterKillWaitMs, [this, stopGeneration] { giveUpWaiting(stopGeneration); });
    }
}

void DeviceNodeHosts::giveUpWaiting(std::uint64_t stopGeneration) {
    if (stopGeneration != stopGeneration_ || !running() || stoppedSignalled_) {
        return;
    }
    // The kernel has not ended it yet (an uninterruptible wait): the
    // shutdown goes on; the destructor collects it.
    qWarning().noquote() << "[shell/devicenodes] a host still runs after its kill; not waited for";
    // Set before the signal, so slots already see running() as false and a late onFinished() does
    // not emit stopped() again.
    stoppedSignalled_ = true;
    emit stopped();
}

bool DeviceNodeHosts::running() const {
    if (stoppedSignalled_) {
        return false;
    }
    for (const Host& host : hosts_) {
        // A process that is still starting counts as running too.
        if (host.process != nullptr && host.process->state() != QProcess::NotRunning) {
            return true;
        }
    }
    return false;
}

}  // namespace shell
